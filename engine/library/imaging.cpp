#include "engine/library/imaging.h"

#include <vips/vips8>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <csignal>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

namespace quillmere {

namespace {

constexpr int kLibraryThreadsPerImage = 2;

}  // namespace

void init_imaging(const char* program_path)
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [program_path] {
#ifdef __GLIBC__
        // Every grid allocates and frees decode and region buffers of a few
        // megabytes. By default glibc hands such blocks back to the system on
        // every free, and each grid then pays for fresh pages again (a fifth
        // of the run time on small photos). Keep them for reuse instead.
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        // A job's threads (two decoding side by side, one saving, the image
        // library's own) would each get an arena of their own, each keeping
        // the blocks freed in it: two arenas keep the footprint near what the
        // job holds at once.
        mallopt(M_ARENA_MAX, 2);
#endif
#ifdef SIGXFSZ
        // A write past the process's file-size limit then fails with an
        // error, so the job says so and removes its temporary file, instead
        // of the signal killing the process in the middle of a file.
        std::signal(SIGXFSZ, SIG_IGN);
#endif
        if (VIPS_INIT(program_path ? program_path : "quillmere")) {
            failure = vips_error_buffer();
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
        // A job already keeps two cores busy itself (two photos decoded side
        // by side, a grid saved while the next is made). The library would
        // also start a thread per processor for every image it evaluates,
        // and on a machine of many processors those threads cost more than
        // they give: measured on 15 processors, two each made J1 a quarter
        // and a run of small grids a tenth faster than fifteen. A
        // VIPS_CONCURRENCY the user sets is kept.
        if (!g_getenv("VIPS_CONCURRENCY"))
            vips_concurrency_set(std::min(vips_concurrency_get(), kLibraryThreadsPerImage));
        // Library warnings (a JPEG with stray bytes, say) would otherwise be
        // printed on stderr; real failures still arrive as errors.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                          nullptr);
        vips_operation_block_set("VipsForeignLoad", TRUE);
        // The HEIF file loader is called only for content already recognised
        // as HEIF or AVIF, and only when the job asks for phone formats.
        for (const char* allowed :
             {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadWebp", "VipsForeignLoadHeifFile"})
            vips_operation_block_set(allowed, FALSE);
    });
    if (!failure.empty())
        throw std::runtime_error("Cannot start the image library: " + failure);
}

}  // namespace quillmere
