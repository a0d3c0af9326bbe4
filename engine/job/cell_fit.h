#pragma once

namespace quillmere {

// How a photo fills its cell.
enum class CellFit {
    stretch,     // the whole photo stretched to the cell; the aspect ratio is not kept
    fill,        // scaled to cover the cell, aspect ratio kept, the centre cut out
    fill_smart,  // as fill, the cut keeping the most interesting part of the photo
    fit,         // scaled to fit inside the cell, aspect ratio kept, centred on the background
};

}  // namespace quillmere
