#!/usr/bin/env node
// Grid collages with sharp (libvips), the way a user would script them: each
// photo resized to its cell with fit 'fill' and kernel 'lanczos3' (--fit fill:
// fit 'cover', position 'centre'; --upright: autoOrient; --srgb: the embedded
// profile converted to sRGB, which sharp does unless told ignoreIcc), the cells
// and the watermark (stretched the same way to the canvas) composited onto a
// background canvas, the optional upscale with lanczos3, JPEG quality 95
// without chroma subsampling (like quillmere-batch), or with --format webp
// sharp's WebP at --quality (its default effort, 4). One grid after another;
// the cells of a grid are made concurrently, as sharp's promises invite.
//
// With --mark-place at an anchor the watermark is resized (lanczos3) to its
// place's size instead, its alpha multiplied by --mark-opacity with linear(),
// and composited at its place's left and top, in the grid or (--mark-on cells)
// in every cell. --mark-text is an SVG overlay rendered by sharp (librsvg):
// a strip as wide as what the text covers and a line high, the text in it
// placed with text-anchor, white with a black stroke painted under the fill
// (the outline), the group at --text-opacity; composited after the upscale at
// its anchor, in the grid or in every cell.
//
// Usage: node grid.js --input DIR --output DIR [--watermark DIR] [--per N]
//                     [--size WxH] [--gap N] [--bg COLOR] [--upscale F]
//                     [--fit stretch|fill] [--upright] [--srgb]
//                     [--mark-place full|ANCHOR] [--mark-size P] [--mark-margin P]
//                     [--mark-opacity P] [--mark-on grid|cells] [--mark-text TEXT]
//                     [--text-place ANCHOR] [--text-size P] [--text-color COLOR]
//                     [--text-opacity P] [--text-font NAME] [--[no-]text-outline]
//                     [--format jpeg|webp] [--quality N]
//
// Same plan as ../gridplan.py: folders by sorted relative path, images in name
// order, files OUTPUT/<input name>/<folder>/<n>.jpg (.webp) numbered across the job,
// grid n takes top-level watermark (n-1) mod count in name order; the marks'
// sizes and places as ../gridplan.py computes them.
'use strict';

const fs = require('fs');
const path = require('path');
const sharp = require('sharp');

const IMAGE = /\.(png|jpe?g|webp)$/i;

const FLAGS = ['upright', 'srgb', 'text-outline'];
const FITS = { stretch: 'fill', fill: 'cover' };
// Each format's file ending and its saver, as quillmere-batch writes it.
const FORMATS = {
  jpeg: { ending: '.jpg', save: (grid, quality) => grid.jpeg({ quality, chromaSubsampling: '4:4:4' }) },
  webp: { ending: '.webp', save: (grid, quality) => grid.webp({ quality }) },
};
const ANCHORS = ['top-left', 'top', 'top-right', 'left', 'center', 'right', 'bottom-left', 'bottom', 'bottom-right'];
// The fonts by the name --text-font gives, as fontconfig resolves it on Debian
// with fonts-dejavu-core: family, weight, and ascent and descent per em (the
// font's hhea table), for placing the baseline as Pango lays out a line.
const FONTS = { 'Sans Bold': { family: 'DejaVu Sans', weight: 'bold', ascent: 1901 / 2048, descent: 483 / 2048 } };

function parseArgs(argv) {
  const opts = {
    watermark: null, per: 2, size: '600x1200', gap: 0, bg: '#000000', upscale: 1.0, requested: 100,
    fit: 'stretch', upright: false, srgb: false,
    'mark-place': 'full', 'mark-size': 25, 'mark-margin': 3, 'mark-opacity': 100, 'mark-on': 'grid', 'mark-text': '',
    'text-place': 'bottom-right', 'text-size': 4, 'text-color': 'white', 'text-opacity': 80, 'text-font': 'Sans Bold',
    'text-outline': true, format: 'jpeg', quality: 95,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const key = argv[i].replace(/^--/, '');
    if (FLAGS.includes(key)) {
      opts[key] = true;
    } else if (key.startsWith('no-') && FLAGS.includes(key.slice(3))) {
      opts[key.slice(3)] = false;
    } else if (key in opts || key === 'input' || key === 'output') {
      opts[key] = argv[i + 1];
      i += 1;
    } else {
      throw new Error(`unknown option ${argv[i]}`);
    }
  }
  if (!opts.input || !opts.output) throw new Error('--input and --output are needed');
  if (!(opts.fit in FITS)) throw new Error(`--fit must be one of ${Object.keys(FITS).join(', ')}`);
  if (!(opts.format in FORMATS)) throw new Error(`--format must be one of ${Object.keys(FORMATS).join(', ')}`);
  if (opts['mark-place'] !== 'full' && !ANCHORS.includes(opts['mark-place'])) {
    throw new Error('--mark-place must be full or an anchor');
  }
  if (!ANCHORS.includes(opts['text-place'])) throw new Error('--text-place must be an anchor');
  if (!(opts['text-font'] in FONTS)) throw new Error(`--text-font must be one of ${Object.keys(FONTS).join(', ')}`);
  if (/\{(?!number\})[^{}]*\}/.test(opts['mark-text'].replace(/\{\{|\}\}/g, ''))) {
    throw new Error('the only placeholder of --mark-text is {number}');
  }
  const [width, height] = opts.size.toLowerCase().split('x').map(Number);
  return {
    ...opts, width, height,
    per: Number(opts.per), gap: Number(opts.gap), upscale: Number(opts.upscale), requested: Number(opts.requested),
    format: FORMATS[opts.format], quality: Number(opts.quality),
    mark: {
      place: opts['mark-place'], size: Number(opts['mark-size']), margin: Number(opts['mark-margin']),
      opacity: Number(opts['mark-opacity']), on: opts['mark-on'],
    },
    text: {
      text: opts['mark-text'], place: opts['text-place'], size: Number(opts['text-size']), color: opts['text-color'],
      opacity: Number(opts['text-opacity']), font: FONTS[opts['text-font']], outline: opts['text-outline'],
    },
  };
}

// numerator / denominator, both positive, rounded half up.
const roundedQuotient = (numerator, denominator) => Math.floor((2 * numerator + denominator) / (2 * denominator));
const shorterSidePercent = (w, h, percent) => roundedQuotient(Math.min(w, h) * percent, 100);

// What a mark covers on a picture w x h made from the canvas: the whole
// picture, or each cell, its edges scaled from the canvas and rounded down.
function markAreas(on, o, cell, w, h) {
  if (on === 'grid') return [{ x: 0, y: 0, w, h }];
  const sx = (v) => Math.floor((v * w) / o.width);
  const sy = (v) => Math.floor((v * h) / o.height);
  const cols = o.per / 2;
  const areas = [];
  for (let i = 0; i < o.per; i += 1) {
    const x = (i % cols) * (cell.w + o.gap);
    const y = Math.floor(i / cols) * (cell.h + o.gap);
    areas.push({ x: sx(x), y: sy(y), w: sx(x + cell.w) - sx(x), h: sy(y + cell.h) - sy(y) });
  }
  return areas;
}

// The step (0 start, 1 middle, 2 end) of an anchor across and down.
const anchorSteps = (place) => [ANCHORS.indexOf(place) % 3, Math.floor(ANCHORS.indexOf(place) / 3)];

// The start of a box `side` long at `step` in `length`, `margin` from the edge it is anchored to.
const anchoredStart = (step, length, side, margin) => (
  step === 0 ? margin : step === 1 ? Math.floor((length - side) / 2) : length - margin - side);

// The watermark's size and place within an area w x h, for a mark stored mw x mh.
function markPlace(mark, w, h, mw, mh) {
  if (mark.place === 'full') return { left: 0, top: 0, width: w, height: h };
  const margin = shorterSidePercent(w, h, mark.margin);
  const room = [w - 2 * margin, h - 2 * margin];
  let width = Math.min(roundedQuotient(w * mark.size, 100), room[0]);
  let height = roundedQuotient(width * mh, mw);
  if (height > room[1]) { // as large as the room holds it
    [width, height] = mw * room[1] >= mh * room[0]
      ? [room[0], roundedQuotient(room[0] * mh, mw)] : [roundedQuotient(room[1] * mw, mh), room[1]];
  }
  const [across, down] = anchorSteps(mark.place);
  return {
    left: anchoredStart(across, w, width, margin), top: anchoredStart(down, h, height, margin), width, height,
  };
}

// Black on a light text color, white on a dark one.
async function oppositeBrightness(color) {
  const rgb = await sharp({ create: { width: 1, height: 1, channels: 3, background: color } }).raw().toBuffer();
  return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] >= 128 ? 'black' : 'white';
}

const escapedXml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The text mark's layers on a picture w x h: one SVG strip rendered to pixels,
// composited at every area's anchor.
async function textLayers(o, cell, number, w, h) {
  const t = o.text;
  const words = t.text.replace(/\{\{|\}\}|\{number\}/g, (m) => ({ '{{': '{', '}}': '}' }[m] ?? String(number)));
  const areas = markAreas(o.mark.on, o, cell, w, h);
  const area = areas[0];
  const size = shorterSidePercent(area.w, area.h, t.size);
  const margin = shorterSidePercent(area.w, area.h, o.mark.margin);
  const outline = t.outline ? Math.max(1, Math.floor((size + 12) / 24)) : 0;
  const ascent = Math.ceil(t.font.ascent * size);
  const stripH = ascent + Math.ceil(t.font.descent * size) + 2 * outline;
  const [across, down] = anchorSteps(t.place);
  const x = [margin + outline, Math.floor(area.w / 2), area.w - margin - outline][across];
  const stroke = t.outline
    ? ` stroke="${t.opposite}" stroke-width="${2 * outline}" stroke-linejoin="round" paint-order="stroke"`
    : '';
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${area.w}" height="${stripH}">`
    + `<text x="${x}" y="${outline + ascent}" text-anchor="${['start', 'middle', 'end'][across]}" `
    + `font-family="${t.font.family}" font-weight="${t.font.weight}" font-size="${size}px" fill="${t.color}"${stroke} `
    + `opacity="${t.opacity / 100}">${escapedXml(words)}</text></svg>`;
  const strip = await sharp(Buffer.from(svg)).raw().toBuffer({ resolveWithObject: true });
  const raw = { width: strip.info.width, height: strip.info.height, channels: strip.info.channels };
  const top = anchoredStart(down, area.h, stripH, margin);
  return areas.map((a) => ({ input: strip.data, raw, left: a.x, top: a.y + top }));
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
  const cell = { w: cellW, h: cellH };
  o.text.opposite = await oppositeBrightness(o.text.color);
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
      if (marks.length && o.mark.opacity > 0) {
        const mark = marks[(number - 1) % marks.length];
        const areas = markAreas(o.mark.on, o, cell, o.width, o.height);
        const { width: mw, height: mh } = await sharp(mark).metadata();
        const place = markPlace(o.mark, areas[0].w, areas[0].h, mw, mh);
        let laid = sharp(mark).ensureAlpha().resize(place.width, place.height, stretch);
        if (o.mark.opacity !== 100) laid = laid.linear([1, 1, 1, o.mark.opacity / 100], [0, 0, 0, 0]);
        const { data, info } = await laid.raw().toBuffer({ resolveWithObject: true });
        const raw = { width: info.width, height: info.height, channels: info.channels };
        for (const a of areas) layers.push({ input: data, raw, left: a.x + place.left, top: a.y + place.top });
      }
      const upscaled = upW !== o.width || upH !== o.height;
      const text = o.text.text && o.text.opacity > 0 ? await textLayers(o, cell, number, upW, upH) : [];
      let grid = sharp({ create: { width: o.width, height: o.height, channels: 3, background: o.bg } })
        .composite(upscaled ? layers : layers.concat(text));
      if (upscaled) {
        // sharp resizes before it composites, so the upscale is a second pipeline (and the text a third).
        const { data, info } = await grid.raw().toBuffer({ resolveWithObject: true });
        grid = sharp(data, { raw: { width: info.width, height: info.height, channels: info.channels } })
          .resize(upW, upH, stretch);
        if (text.length) {
          const up = await grid.raw().toBuffer({ resolveWithObject: true });
          grid = sharp(up.data, { raw: { width: up.info.width, height: up.info.height, channels: up.info.channels } })
            .composite(text);
        }
      }
      await o.format.save(grid, o.quality).toFile(path.join(outDir, `${number}${o.format.ending}`));
      number += 1;
    }
  }
  console.log(`${number - 1} grids`);
}

main().catch((err) => {
  console.error(`grid.js: ${err.message}`);
  process.exit(1);
});
