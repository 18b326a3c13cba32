// The format of a link to a dialogue, apart from any page, so that it can be
// tried on its own.
//
// A link holds the program and everything typed in the run, in the address's
// fragment, which no server ever sees: index.html#posavg:1:<data>. The 1 is
// the format's version, so that a later page can still read today's links.
// What was typed is kept as the line mode handed it over: each line with its
// line end, a line handed over by the end-of-input key followed by byte 4
// (alone, the end of the input), byte 3 for the interrupt key, then the line
// being typed, if any. <data> is those bytes in UTF-8, compressed with
// deflate where the browser can and it is shorter (a first byte says which),
// with a CRC-32 of the program's name and the bytes after them, all in
// base64url. A link cut short, altered or not made here fails its check and
// is refused, never half read.
//
// Version 2 holds what the stepping was set to as well, where any of it is
// set: index.html#posavg:2:<data>, whose bytes begin with those settings, a
// JSON object, and byte 0 (which nothing typed holds) before what was typed.
// The settings are the row shown (`row`, its number from 0), the lines with a
// breakpoint (`breakpoints`), the variables whose change stops the program
// (`watching`, their names) and whether each step is predicted (`predict`).
// A link of version 1 reads as before, with none of them set.
//
// Version 3 is version 2 with a changed program's source in its settings
// (`source`, the whole Main.cpp, at most 256 KiB), for a dialogue with a
// version a learner changed: index.html#posavg:3:<data>. Versions 1 and 2
// never hold one.

const version = '1';
const withSettings = '2';
const withSource = '3';
export const largestSource = 256 * 1024; // bytes of a changed Main.cpp, as the page compiles
export const largest = 16 << 20; // bytes a link may unpack to: a link is short, what it holds need not be

// Thrown when a link cannot be read; its message says why, in words for the person.
export class Unreadable extends Error {}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(...parts) {
  let crc = 0xffffffff;
  for (const bytes of parts) {
    for (const byte of bytes) {
      crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    }
  }
  return (crc ^ 0xffffffff) >>> 0;
}

const base64url = (bytes) => {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
};
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
    throw new Unreadable();
  }
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  const bytes = Uint8Array.from(binary, (character) => character.charCodeAt(0));
  if (base64url(bytes) !== text) {
    throw new Unreadable(); // a changed last character that the decoding drops
  }
  return bytes;
}

// The bytes that come out of `bytes` passed through a compression or decompression stream, at most
// `limit` of them.
async function through(stream, bytes, limit = Infinity) {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  const chunks = [];
  let size = 0;
  const reader = stream.readable.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) {
      break;
    }
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      throw new Unreadable('it holds more than a dialogue can');
    }
    chunks.push(value);
  }
  const joined = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    joined.set(chunk, at);
    at += chunk.length;
  }
  return joined;
}

const encoder = new TextEncoder();

// `body` after a first byte that says how it is packed.
function marked(mark, body) {
  const packed = new Uint8Array(body.length + 1);
  packed[0] = mark;
  packed.set(body, 1);
  return packed;
}

// The settings that a link holds, as the page gives them, with only those that are set; null for none.
function setOnly({ row = null, breakpoints = [], watching = [], predict = false, source = null } = {}) {
  const settings = {
    ...(row !== null ? { row } : {}), ...(breakpoints.length > 0 ? { breakpoints } : {}),
    ...(watching.length > 0 ? { watching } : {}), ...(predict ? { predict } : {}),
    ...(source !== null ? { source } : {}),
  };
  return Object.keys(settings).length > 0 ? settings : null;
}

// Settings read from a link, each checked: a link whose settings are not of these forms is refused.
// A source is there in a link of version 3 only, and always there.
function checked(settings, sourced = false) {
  const whole = (value) => Number.isSafeInteger(value) && value >= 0;
  const { row = null, breakpoints = [], watching = [], predict = false, source = null } = settings ?? {};
  if (settings === null || typeof settings !== 'object' || Array.isArray(settings) ||
    (row !== null && !whole(row)) || !Array.isArray(breakpoints) || !breakpoints.every(whole) ||
    !Array.isArray(watching) || !watching.every((name) => typeof name === 'string') || typeof predict !== 'boolean' ||
    (sourced ? typeof source !== 'string' || encoder.encode(source).length > largestSource : source !== null)) {
    throw new Unreadable();
  }
  return { row, breakpoints, watching, predict, source };
}

// The fragment of a link to `name`'s dialogue in which `typed` was typed, with `settings` where any of
// them is set (the row, breakpoints, watching, predict and a changed program's source, as above).
export async function fragmentOf(name, typed, settings = {}) {
  const set = setOnly(settings);
  const bytes = encoder.encode(set ? `${JSON.stringify(set)}\0${typed}` : typed);
  let packed = marked(0, bytes);
  if (typeof CompressionStream === 'function') {
    const compressed = await through(new CompressionStream('deflate-raw'), bytes);
    if (compressed.length < bytes.length) {
      packed = marked(1, compressed);
    }
  }
  const check = crc32(encoder.encode(name), [0], bytes);
  const data = new Uint8Array(packed.length + 4);
  data.set(packed);
  new DataView(data.buffer).setUint32(packed.length, check);
  return `${name}:${set?.source !== undefined ? withSource : set ? withSettings : version}:${base64url(data)}`;
}

// What was typed in the dialogue that `shared` (the fragment after `name:`) holds; throws Unreadable.
export async function typedIn(name, shared) {
  return (await dialogueIn(name, shared)).typed;
}

// What was typed in the dialogue that `shared` holds, and the settings it holds (none set in a link of
// version 1); throws Unreadable.
export async function dialogueIn(name, shared) {
  const [given, data = ''] = shared.split(/:(.*)/s);
  if (given !== version && given !== withSettings && given !== withSource) {
    throw new Unreadable('it was made by another version of this page, which this one cannot read');
  }
  const raw = fromBase64url(data);
  if (raw.length < 5 || raw[0] > 1) {
    throw new Unreadable();
  }
  const body = raw.subarray(1, raw.length - 4);
  let bytes = body;
  if (raw[0] === 1) {
    if (typeof DecompressionStream !== 'function') {
      throw new Unreadable('this browser cannot unpack it');
    }
    try {
      bytes = await through(new DecompressionStream('deflate-raw'), body, largest);
    } catch (error) {
      throw error instanceof Unreadable && error.message ? error : new Unreadable();
    }
  }
  const check = new DataView(raw.buffer, raw.byteOffset + raw.length - 4).getUint32(0);
  if (check !== crc32(encoder.encode(name), [0], bytes)) {
    throw new Unreadable();
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Unreadable();
  }
  if (given === version) {
    return { typed: text, settings: checked({}) };
  }
  const end = text.indexOf('\0');
  if (end < 0) {
    throw new Unreadable();
  }
  let settings;
  try {
    settings = JSON.parse(text.slice(0, end));
  } catch {
    throw new Unreadable();
  }
  return { typed: text.slice(end + 1), settings: checked(settings, given === withSource) };
}

// The pieces of what was typed, each what the line mode took at once: a line with its end, a line
// handed over by the end-of-input key, the interrupt key, and last the line being typed.
export const piecesOf = (typed) => typed.match(/[^\n\x03\x04]*[\n\x03\x04]|[^\n\x03\x04]+$/g) ?? [];

// Hands out what was typed a piece at a time; `rest` gives what it has not handed out yet.
export function replayOf(typed) {
  const pieces = piecesOf(typed);
  return { next: () => pieces.shift() ?? null, rest: () => pieces.join('') };
}
