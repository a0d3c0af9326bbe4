#!/usr/bin/env node
// Grid collages with sharp (libvips), the way a user would script them: each
// photo resized to its cell with fit 'fill' and kernel 'lanczos3' (--fit fill:
// fit 'cover', position 'centre'; --upright: autoOrient; --srgb: the embedded
// profile converted to sRGB, which sharp does unless told ignoreIcc), the cells
// and the watermark (stretched the same way to the canvas) composited onto a
// background canvas, the optional upscale with lanczos3, JPEG quality 95
// without chroma subsampling (like quillmere-batch). One grid after another;
// the cells of a grid are made concurrently, as sharp's promises invite.
//
// Usage: node grid.js --input DIR --output DIR [--watermark DIR] [--per N]
//                     [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
//                     [--fit stretch|fill] [--upright] [--srgb]
//
// Same plan as ../gridplan.py: folders by sorted relative path, images in name
// order, files OUTPUT/<input name>/<folder>/<n>.jpg numbered across the job,
// grid n takes top-level watermark (n-1) mod count in name order.
'use strict';

const fs = require('fs');
const path = require('path');
const sharp = require('sharp');

const IMAGE = /\.(png|jpe?g|webp)$/i;

const FLAGS = ['upright', 'srgb'];
const FITS = { stretch: 'fill', fill: 'cover' };

function parseArgs(argv) {
  const opts = {
    watermark: null, per: 2, size: '600x1200', gap: 0, bg: '#000000', upscale: 1.0, requested: 100,
    fit: 'stretch', upright: false, srgb: false,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const key = argv[i].replace(/^--/, '');
    if (FLAGS.includes(key)) {
      opts[key] = true;
    } else if (key in opts || key === 'input' || key === 'output') {
      opts[key] = argv[i + 1];
      i += 1;
    } else {
      throw new Error(`unknown option ${argv[i]}`);
    }
  }
  if (!opts.input || !opts.output) throw new Error('--input and --output are needed');
  if (!(opts.fit in FITS)) throw new Error(`--fit must be one of ${Object.keys(FITS).join(', ')}`);
  const [width, height] = opts.size.toLowerCase().split('x').map(Number);
  return {
    ...opts, width, height,
    per: Number(opts.per), gap: Number(opts.gap), upscale: Number(opts.upscale), requested: Number(opts.requested),
  };
}

const byName = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

function imagesIn(folder) {
  return fs.readdirSync(folder, { withFileTypes: true })
    .filter((e) => IMAGE.test(e.name) && e.isFile())
    .map((e) => e.name).sort(byName)
    .map((name) => path.join(folder, name));
}

function foldersOf(root, rel = '', found = []) {
  found.push(rel);
  for (const e of fs.readdirSync(path.join(root, rel), { withFileTypes: true })) {
    if (e.isDirectory()) foldersOf(root, rel ? `${rel}/${e.name}` : e.name, found);
  }
  return found;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const input = path.normalize(o.input).replace(/\/+$/, '');
  const cols = o.per / 2;
  const cellW = Math.floor((o.width - (cols - 1) * o.gap) / cols);
  const cellH = Math.floor((o.height - o.gap) / 2);
  const upW = Math.trunc(o.width * o.upscale);
  const upH = Math.trunc(o.height * o.upscale);
  const marks = o.watermark ? imagesIn(o.watermark) : [];
  const outRoot = path.join(o.output, path.basename(input));
  const stretch = { fit: 'fill', kernel: 'lanczos3' };
  const toCell = { fit: FITS[o.fit], position: 'centre', kernel: 'lanczos3' };
  // Orientation tags and embedded profiles are applied only when asked, as quillmere-batch does.
  const photoInput = { autoOrient: o.upright, ignoreIcc: !o.srgb };

  let number = 1;
  for (const rel of foldersOf(input).sort(byName)) {
    const images = imagesIn(path.join(input, rel));
    const grids = Math.min(Math.floor(images.length / o.per), o.requested);
    if (grids === 0) continue;
    const outDir = path.join(outRoot, rel);
    fs.mkdirSync(outDir, { recursive: true });
    for (let g = 0; g < grids; g++) {
      const layers = await Promise.all(images.slice(g * o.per, (g + 1) * o.per).map(async (src, i) => {
        const { data, info } = await sharp(src, photoInput).removeAlpha().resize(cellW, cellH, toCell)
          .raw().toBuffer({ resolveWithObject: true });
        return {
          input: data, raw: { width: info.width, height: info.height, channels: info.channels },
          left: (i % cols) * (cellW + o.gap), top: Math.floor(i / cols) * (cellH + o.gap),
        };
      }));
      if (marks.length) {
        const mark = marks[(number - 1) % marks.length];
        const { data, info } = await sharp(mark).ensureAlpha().resize(o.width, o.height, stretch)
          .raw().toBuffer({ resolveWithObject: true });
        layers.push({ input: data, raw: { width: info.width, height: info.height, channels: info.channels }, left: 0, top: 0 });
      }
      let grid = sharp({ create: { width: o.width, height: o.height, channels: 3, background: o.bg } }).composite(layers);
      if (upW !== o.width || upH !== o.height) {
        // sharp resizes before it composites, so the upscale is a second pipeline.
        const { data, info } = await grid.raw().toBuffer({ resolveWithObject: true });
        grid = sharp(data, { raw: { width: info.width, height: info.height, channels: info.channels } })
          .resize(upW, upH, stretch);
      }
      await grid.jpeg({ quality: 95, chromaSubsampling: '4:4:4' }).toFile(path.join(outDir, `${number}.jpg`));
      number += 1;
    }
  }
  console.log(`${number - 1} grids`);
}

main().catch((err) => {
  console.error(`grid.js: ${err.message}`);
  process.exit(1);
});
