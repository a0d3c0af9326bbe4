// The options that make a run traceable and repeatable: the record of the
// saved grids, skipping grids with unreadable photos, seeded shuffles and
// padded file numbers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "engine/plan/job_plan.h"
#include "engine/text/csv.h"
#include "engine/worker/grid_worker.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// One grid's line in the record, kept as text in column order. The photos field still holds its
// names joined by "|", which the tests split apart when they need them.
struct RecordRow {
    std::string file, number, folder, photos, watermark;
};

// The seed is whatever follows "# seed: " on the first line, kept as text so that a test can turn
// it back into a number and run with it again. The rows stay in the order of the file.
struct Record {
    std::string seed;
    std::vector<RecordRow> rows;
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    // std::getline() gives no empty part after a final separator, so it is added here: "a,b,"
    // yields "a", "b" and "". Without it a line whose last field is empty would come out one field
    // short. An empty text yields no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// The record's file, read with the fixture's simple names (no field needs quotes).
Record read_record(const std::filesystem::path& path)
{
    const std::string text = read_bytes(path);
    std::vector<std::string> lines = split(text, '\n');
    // A file that ends in a line break leaves one empty part behind it, which is checked and then
    // dropped so that it is not taken for a row.
    EXPECT_EQ(lines.back(), "");  // the last line ends too
    lines.pop_back();
    for (std::string& line : lines) {
        // Lines end in CR LF and the split was at LF only, so the CR is still there; left in place
        // it would become part of the watermark field.
        EXPECT_TRUE(line.ends_with('\r')) << line;
        line.pop_back();
    }
    EXPECT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[0], StartsWith("# seed: "));
    EXPECT_EQ(lines[1], "file,number,folder,photos,watermark");
    // The 8 characters skipped are exactly "# seed: ".
    Record record{lines[0].substr(8), {}};
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], ',');
        // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is only
        // noted here and the condition below keeps missing fields from being read.
        EXPECT_EQ(fields.size(), 5u) << lines[i];
        if (fields.size() == 5)
            record.rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return record;
}

// Sorted as text, because the record follows the order of the grids while it is compared with a
// listing of the disk, where "10.jpg" comes before "9.jpg".
std::vector<std::string> record_files(const Record& record)
{
    std::vector<std::string> files;
    for (const RecordRow& row : record.rows)
        files.push_back(row.file);
    std::sort(files.begin(), files.end());
    return files;
}

// The red of write_images()'s photo "<i>.jpg".
double red_of_photo(const std::string& photo)
{
    // The file's stem must be a number, or std::stoi() throws. Photo "1.jpg" gives 37, and "7.jpg"
    // gives 259 % 256 = 3.
    const std::string name = std::filesystem::path(photo).stem().string();
    return std::stoi(name) * 37 % 256;
}

class TrustedRunTest : public ::testing::Test {
protected:
    // With two photos to a grid, 20x40 makes two square cells of 20x20, one above the other; the
    // pixel positions in the tests rely on that.
    TrustedRunTest()
    {
        params.input_path = (dir / "shoot").string();
        params.output_path = (dir / "out").string();
        params.total_w = 20;
        params.total_h = 40;
    }

    // Watermarks the grid shows through: what a cell shows is its photo.
    void use_clear_marks(int count)
    {
        // Alpha 0 keeps the marks out of the pixels, while their different names still show in the
        // record which grid took which mark.
        for (int i = 0; i < count; ++i)
            write_rgba_png(dir / "marks" / ("m" + std::to_string(i) + ".png"), 8, 8, {255, 255, 255}, 0);
        params.watermark_path = (dir / "marks").string();
    }

    // The job repeats the input folder's own name, "shoot", below the output folder.
    std::filesystem::path output_root() const { return dir / "out/shoot"; }

    TempDir dir;
    JobParams params;
};

// Runs the same folders to three different ends and holds the record against the disk each time:
// the same files, the right folder, and photos that match the pixels of the saved grid.
TEST_F(TrustedRunTest, TheRecordListsExactlyTheGridsOnDiskHoweverTheRunEnds)
{
    // Three grids, one per folder, in walk order: shoot, shoot/b, shoot/b/c.
    write_images(dir / "shoot", 2);
    write_images(dir / "shoot/b", 2);
    write_images(dir / "shoot/b/c", 2);
    use_clear_marks(3);
    // The record lies outside the output root here, so the files found there are the grids alone
    // and can be compared with the rows directly.
    params.record_path = (dir / "lists/grids.csv").string();  // its folder is made

    struct Ending {
        const char* name;
        bool cancel_after_first_grid;
        bool third_grid_unreadable;
        std::string last_line;
    };
    const Ending endings[] = {
        {"completed", false, false, "done: 3/3"},
        {"cancelled after the first grid", true, false, "cancelled"},
        {"failed in the third grid", false, true, "done: 2/3 cancelled"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Only the grids are cleared. The record of the ending before stays, so a run that failed
        // to write its own would be caught by rows that no longer match the disk.
        std::filesystem::remove_all(dir / "out");
        std::filesystem::remove(dir / "shoot/b/c/1.jpg");
        if (ending.third_grid_unreadable)
            write_bytes(dir / "shoot/b/c/1.jpg", "not a photo");
        else
            write_images(dir / "shoot/b/c", 2);

        const auto lines = run_job_lines_on_thread(params, [&](const std::optional<JobMessage>& message,
                                                               CancelFlag& cancel) {
            // The watcher may be called without a message, so that is tested before the message is
            // looked into.
            if (ending.cancel_after_first_grid && message && std::holds_alternative<ProgressMessage>(*message))
                cancel.store(true);
        });
        // The cancelled ending names no count, since the job goes on working while the flag is
        // being raised.
        EXPECT_THAT(lines.back(), HasSubstr(ending.last_line));

        const Record record = read_record(dir / "lists/grids.csv");
        EXPECT_EQ(record_files(record), files_below(output_root()));
        EXPECT_FALSE(record.rows.empty());
        std::set<std::string> marks;
        for (const RecordRow& row : record.rows) {
            SCOPED_TRACE(row.file);
            EXPECT_THAT(row.watermark, ::testing::MatchesRegex("m[0-2]\\.png"));
            marks.insert(row.watermark);
            // The file and its photos belong to the folder; each cell shows its listed photo.
            const std::vector<std::string> photos = split(row.photos, '|');
            ASSERT_EQ(photos.size(), 2u);
            // Rows of the input folder itself have the folder "." but no prefix in their paths; a
            // row of folder "b/c" must have paths that start with "b/c/".
            const std::string prefix = row.folder == "." ? "" : row.folder + "/";
            EXPECT_THAT(row.file, StartsWith(prefix));
            for (std::size_t cell = 0; cell < photos.size(); ++cell) {
                EXPECT_THAT(photos[cell], StartsWith(prefix));
                // Reads the middle of each cell: (10, 10) for the first photo and (10, 30) for the
                // second.
                const auto pixel = pixel_at(output_root() / row.file, 10, 10 + 20 * static_cast<int>(cell));
                // JPEG shifts colours a little, hence the tolerance. Photos 0 and 1 have reds of 0
                // and 37, so swapped cells would still be noticed.
                EXPECT_NEAR(pixel[0], red_of_photo(photos[cell]), 8) << photos[cell];
            }
        }
        EXPECT_EQ(marks.size(), record.rows.size());  // every grid its own watermark
        EXPECT_EQ(record.rows.front().file, "1.jpg");
        EXPECT_EQ(record.rows.front().number, "1");
    }
}

TEST_F(TrustedRunTest, AGridWithAnUnreadablePhotoIsSkippedAndTheNumbersRunOn)
{
    // 7 good photos and a truncated one: four grids planned, three made, the
    // broken one wherever the shuffle puts it (made ahead or not).
    write_images(dir / "shoot", 7);
    // Half of a real photo still begins like an image, unlike the plain text other tests use. The
    // whole one is removed again so that exactly 8 photos remain, enough for four grids.
    write_image(dir / "shoot/big.jpg", photo_like(64, 64, 3));
    const std::string whole = read_bytes(dir / "shoot/big.jpg");
    std::filesystem::remove(dir / "shoot/big.jpg");
    const std::string broken = (dir / "shoot/truncated.jpg").string();
    write_bytes(broken, whole.substr(0, whole.size() / 2));
    use_clear_marks(4);
    params.skip_unreadable = true;
    // Inside the output root this time, so the record appears in the listing beside the grids.
    params.record_path = (output_root() / "grids.csv").string();

    const auto lines = run_job_lines(params);
    EXPECT_THAT(lines, Contains(StartsWith("log: ⚠ Skipped grid: Cannot read image '" + broken + "'")));
    EXPECT_THAT(lines, Contains("log: ✔ 3 grid(s) saved for: " + params.input_path));
    EXPECT_EQ(lines[lines.size() - 2], "log: Done. Created 3 grid image(s); 1 skipped.");
    // The total stays at the four planned grids, although only three are saved.
    EXPECT_EQ(lines.back(), "done: 3/4 skipped 1");
    EXPECT_THAT(files_below(output_root()), ElementsAre("1.jpg", "2.jpg", "3.jpg", "grids.csv"));

    const Record record = read_record(output_root() / "grids.csv");
    ASSERT_EQ(record.rows.size(), 3u);
    std::set<std::string> marks;
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
        // The numbers close up: the grid after the skipped one takes its number, leaving no gap.
        EXPECT_EQ(record.rows[i].file, std::to_string(i + 1) + ".jpg");
        EXPECT_EQ(record.rows[i].number, std::to_string(i + 1));
        EXPECT_THAT(record.rows[i].photos, ::testing::Not(HasSubstr("truncated")));
        marks.insert(record.rows[i].watermark);
    }
    EXPECT_EQ(marks.size(), 3u);  // the skipped grid's watermark is simply not used
}

TEST_F(TrustedRunTest, WithoutSkippingTheFirstUnreadablePhotoStillStopsTheJob)
{
    write_images(dir / "shoot", 3);
    write_bytes(dir / "shoot/broken.jpg", "not a photo");
    const auto lines = run_job_lines(params);
    EXPECT_THAT(lines[lines.size() - 2], StartsWith("error: Cannot read image"));
    // Four photos make two grids, and the shuffle decides whether the broken one falls into the
    // first or the second, so none or one may be done.
    EXPECT_THAT(lines.back(), ::testing::MatchesRegex("done: [01]/2 cancelled"));
}

TEST_F(TrustedRunTest, TheSameSeedMakesTheSameGridsAndTheRecordedSeedRepeatsARun)
{
    write_images(dir / "shoot", 8);
    write_images(dir / "shoot/sub", 6);
    // Seven marks for the 4 + 3 grids of the two folders. Each has its own red and is half
    // see-through, so a change of mark or of photo changes the bytes of the saved file.
    for (int i = 0; i < 7; ++i)
        write_rgba_png(dir / "marks" / ("m" + std::to_string(i) + ".png"), 8, 8,
                       {static_cast<std::uint8_t>(i * 30), 200, 40}, 150);
    params.watermark_path = (dir / "marks").string();

    // Every file of a run, by its path below the output folder.
    const auto run_into = [&](const std::string& name, std::optional<std::uint64_t> seed) {
        // The runs share params, so the paths and the seed are set afresh each time; std::nullopt
        // also clears the seed of the run before.
        params.output_path = (dir / name).string();
        params.record_path = (dir / name / "grids.csv").string();
        params.seed = seed;
        EXPECT_THAT(run_job_lines(params).back(), StartsWith("done: 7/7"));
        std::map<std::string, std::string> files;
        // The record lies in the same folder, so comparing two of these maps compares the grids
        // and the record byte for byte.
        for (const std::string& file : files_below(dir / name))
            files[file] = read_bytes(dir / name / file);
        return files;
    };
    const auto first = run_into("first", 42);
    EXPECT_EQ(run_into("again", 42), first);
    EXPECT_THAT(first.at("grids.csv"), StartsWith("# seed: 42\r\n"));
    EXPECT_NE(run_into("other", 43).at("grids.csv"), first.at("grids.csv"));

    // Without a seed the run must choose one and write it down; given back, that number has to
    // reproduce every file, the record included.
    const auto unseeded = run_into("unseeded", std::nullopt);
    const std::string seed = read_record(dir / "unseeded/grids.csv").seed;
    EXPECT_EQ(run_into("repeated", std::stoull(seed)), unseeded);
}

TEST(GridFileName, PadsTheNumberToTheDigitsWritesLargerNumbersInFullAndEndsInTheFormatsExtension)
{
    struct Case {
        long long number;
        const char* slug;
        int digits;
        OutputFormat format;
        const char* name;
    };
    constexpr OutputFormat jpeg = OutputFormat::jpeg;
    // The digits are a least width: 7 with 4 digits becomes 0007, while 12345 is not cut. Widths 0
    // and 1 both leave the number as it is, and an empty slug adds no "-".
    const Case cases[] = {
        {7, "", 0, jpeg, "7.jpg"},
        {7, "summer-sale", 1, jpeg, "7-summer-sale.jpg"},
        {7, "", 4, jpeg, "0007.jpg"},
        {123, "x", 4, jpeg, "0123-x.jpg"},
        {12345, "", 4, jpeg, "12345.jpg"},
        {10, "", 1, jpeg, "10.jpg"},
        {7, "summer-sale", 0, OutputFormat::webp, "7-summer-sale.webp"},
        {7, "", 3, OutputFormat::avif, "007.avif"},
        {12, "x", 0, OutputFormat::png, "12-x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid_file_name(c.number, c.slug, c.digits, c.format).string(), c.name)
            << c.number << " with " << c.digits << " digits";
}

TEST_F(TrustedRunTest, PaddedNumbersNameTheSavedFilesAndKeepCountingFromTheStartNumber)
{
    write_images(dir / "shoot", 6);
    params.number_digits = 4;
    // Starting at 9 takes the three grids across the step to two digits, where the padding must
    // shrink from three zeros to two.
    params.start_number = 9;
    params.prefix_slug = "summer";
    const auto lines = run_job_lines(params);
    EXPECT_THAT(lines, Contains("log: ✔ Saved: " + (output_root() / "./0009-summer.jpg").string()));
    EXPECT_THAT(files_below(output_root()), ElementsAre("0009-summer.jpg", "0010-summer.jpg", "0011-summer.jpg"));
}

TEST(CsvLine, QuotesOnlyFieldsThatNeedItAndEndsWithCrLf)
{
    // An empty field is written as nothing, and "|" needs no quotes, so a list of photos stays
    // bare.
    EXPECT_EQ(csv_line({"a.jpg", "3", "", "x|y"}), "a.jpg,3,,x|y\r\n");
    // A comma, a quote or a line break puts the field in quotes, with inner quotes doubled. The
    // line break inside the field stays a plain LF; only the end of the line is CR LF.
    EXPECT_EQ(csv_line({"Café, Paris", "say \"hi\"", "two\nlines"}),
              "\"Café, Paris\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n");
}

}  // namespace
