/*
 * Collects folders that get fewer grids than they could and turns them into one line of text.
 * note() takes them in as they are met, and the text functions then build a phrase per named
 * folder, chosen by its cause, and join them. Folders past the naming limit survive only as a
 * number.
 */
#include "engine/plan/short_folders.h"

#include "engine/files/paths.h"
#include "engine/text/human_int.h"

namespace quillmere {

namespace {

std::string counted(long long count, const char* one, const char* many)
{
    return human_int(count) + " " + (count == 1 ? one : many);
}

std::string short_folder_text(const ShortFolder& folder, int per_grid)
{
    const std::string name = "'" + path_text(folder.root) + "'";
    // Used by the two watermark causes, for example "'shop': 0 of 1 grid: ".
    const std::string given = name + ": " + human_int(folder.grids_given) + " of " +
                              counted(folder.grids_possible, "grid", "grids") + ": ";
    switch (folder.cause) {
    case ShortFolder::Cause::too_few_photos:
        return name + " has " + counted(static_cast<long long>(folder.photos), "photo", "photos") +
               ", fewer than the " + std::to_string(per_grid) + " a grid takes";
    case ShortFolder::Cause::no_pool:
        return given + "no watermark subfolder has its name and the watermark folder has none at its top level";
    case ShortFolder::Cause::pool_used_up:
        return given + folder.pool + " are used up (each is used once)";
    }
    // Reached only if `cause` holds a value outside the enumerators.
    return name;
}

}  // namespace

void ShortFolders::note(ShortFolder&& folder)
{
    // Counted even when the name is dropped, since the remainder is worked out from this total.
    ++count;
    if (named.size() < kMostNamed)
        named.push_back(std::move(folder));
}

std::string short_folders_text(const ShortFolders& folders)
{
    std::string text;
    for (const ShortFolder& folder : folders.named)
        text += (text.empty() ? "" : "; ") + short_folder_text(folder, folders.per_grid);
    // With 7 folders noted and 5 named, this is 2 and adds "; and 2 more folders".
    const long long more = folders.count - static_cast<long long>(folders.named.size());
    if (more > 0)
        text += "; and " + counted(more, "more folder", "more folders");
    return text;
}

std::string short_of_marks_line(const ShortFolders& folders)
{
    return "Folders given fewer grids than they could: " + short_folders_text(folders) + ".";
}

}  // namespace quillmere
