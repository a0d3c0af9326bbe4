#!/usr/bin/python3
"""Grid collages with Pillow as pillow_plain.py makes them, plus JPEG
shrink-on-load: each photo is opened with Image.draft("RGB", size), which
lets libjpeg decode it at the smallest of 1/1, 1/2, 1/4 and 1/8 scale that still
covers the cell (with --fit fill, the size that covers it), before the Lanczos
resample.

Usage: pillow_draft.py --input DIR --output DIR [--watermark DIR] [--per N]
                       [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
                       [--fit stretch|fill] [--upright] [--srgb]
                       [--format jpeg|webp] [--quality N] [--max-kb N]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pillow_plain  # noqa: E402

if __name__ == "__main__":
    sys.exit(pillow_plain.main(draft=True, description=__doc__))
