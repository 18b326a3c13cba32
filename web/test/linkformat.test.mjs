// The link's format on its own, under Node: what any person can type comes back
// from its link exactly; a link cut or changed is refused or gives back exactly
// what was typed; any fragment at all is read or refused, and nothing else; and
// a link that would unpack to more than a dialogue can hold is refused before
// it fills the memory.
//
//     node --test test/linkformat.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import zlib from 'node:zlib';
import fc from 'fast-check';
import { Unreadable, dialogueIn, fragmentOf, largest, largestSource, replayOf, typedIn } from '../linkformat.js';

const programs = ['exprcalc', 'posavg', 'posproduct', 'bookavg', 'signavg', 'signcount', 'evencount', 'primecheck',
  'topdivisor', 'sixthpower', 'fibline', 'charkind'];
const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

// A fragment as the page reads it from the address: the program's name before the first colon.
async function read(fragment) {
  const [name, shared = ''] = fragment.split(/:(.*)/s);
  return { name, typed: await typedIn(name, shared) };
}
// What reading `fragment` gives: the dialogue, or `refused` with the reason; any other exception fails.
async function outcome(fragment) {
  try {
    return await read(fragment);
  } catch (error) {
    if (error instanceof Unreadable) {
      return { refused: error.message };
    }
    throw error;
  }
}

// What can be typed in a run: lines of any text, each ended by Enter, by the end-of-input key (a line
// handed over without its end, or the end of the input), or by the interrupt key, then perhaps a line
// not yet ended. Short lines of a few kinds of text: ASCII, any code point, and blanks and tabs.
const lineText = fc.oneof(
  fc.string({ unit: 'grapheme-ascii', maxLength: 30 }),
  fc.string({ unit: 'binary', maxLength: 12 }),
  fc.string({ unit: fc.constantFrom(' ', '\t', '5', '-', '.', 'é'), maxLength: 20 }),
).map((text) => text.replace(/[\n\x03\x04]/g, ''));
const dialogue = fc.tuple(fc.array(fc.tuple(lineText, fc.constantFrom('\n', '\n', '\n', '\x04', '\x03')),
  { maxLength: 12 }), fc.option(lineText)).map(([lines, last]) => lines.flat().join('') + (last ?? ''));
const program = fc.constantFrom(...programs);

test('every dialogue comes back from its link exactly, in the pieces it was typed in', async () => {
  await fc.assert(fc.asyncProperty(program, dialogue, async (name, typed) => {
    const fragment = await fragmentOf(name, typed);
    assert.match(fragment, new RegExp(`^${name}:1:[A-Za-z0-9_-]+$`));
    assert.deepEqual(await read(fragment), { name, typed });
    // Each piece is what the line mode took at once: ended by one line end or key, the last perhaps
    // by none.
    const replay = replayOf(typed);
    const pieces = [];
    for (let piece = replay.next(); piece !== null; piece = replay.next()) {
      pieces.push(piece);
    }
    assert.equal(pieces.join(''), typed);
    for (const [at, piece] of pieces.entries()) {
      assert.ok(piece.length > 0);
      assert.equal(/[\n\x03\x04]/.test(piece.slice(0, -1)), false, `piece ${JSON.stringify(piece)}`);
      assert.ok(at === pieces.length - 1 || /[\n\x03\x04]$/.test(piece), `piece ${JSON.stringify(piece)}`);
    }
  }), { numRuns: 400 });
});

// What the stepping can be set to in a link: the row shown, breakpoints, variables watched, predicting.
const settingsOf = fc.record({
  row: fc.option(fc.nat(), { nil: null }), breakpoints: fc.array(fc.integer({ min: 1, max: 400 }), { maxLength: 5 }),
  watching: fc.array(fc.constantFrom('sum', 'input', 'positiveCount'), { maxLength: 3 }), predict: fc.boolean(),
  source: fc.option(fc.string({ unit: 'binary', maxLength: 2000 }), { nil: null }),
});

test('a link with the stepping set gives back the dialogue and the settings exactly; one with none set is as ' +
  'before', async () => {
  await fc.assert(fc.asyncProperty(program, dialogue, settingsOf, async (name, typed, settings) => {
    const fragment = await fragmentOf(name, typed, settings);
    const set = settings.row !== null || settings.breakpoints.length > 0 || settings.watching.length > 0 ||
      settings.predict || settings.source !== null;
    // A changed program's source makes it version 3; other settings, version 2.
    assert.match(fragment, new RegExp(`^${name}:${settings.source !== null ? 3 : set ? 2 : 1}:[A-Za-z0-9_-]+$`));
    assert.equal(fragment === await fragmentOf(name, typed), !set);
    const [, shared] = fragment.split(/:(.*)/s);
    assert.deepEqual(await dialogueIn(name, shared), { typed, settings: { ...settings } });
    assert.equal(await typedIn(name, shared), typed);
  }), { numRuns: 300 });
  // Settings of another form are refused, as a link altered is.
  for (const wrong of [{ row: -1 }, { row: 1.5 }, { breakpoints: ['7'] }, { watching: [3] }, { predict: 'yes' },
    { source: 7 }, { source: 'x'.repeat(largestSource + 1) }]) {
    const [, shared] = (await fragmentOf('posavg', '5\n', wrong)).split(/:(.*)/s);
    await assert.rejects(dialogueIn('posavg', shared), Unreadable, JSON.stringify(wrong).slice(0, 40));
  }
  // A source as large as the page compiles comes back; one in a link that says version 2 is refused.
  const largestText = 'é'.repeat(largestSource / 2);
  const [, sourced] = (await fragmentOf('posavg', '5\n', { source: largestText })).split(/:(.*)/s);
  assert.equal((await dialogueIn('posavg', sourced)).settings.source, largestText);
  await assert.rejects(dialogueIn('posavg', sourced.replace(/^3:/, '2:')), Unreadable);
});

test('dialogues of megabytes come back exactly, up to the bound and not a byte past it', async () => {
  await fc.assert(fc.asyncProperty(program, dialogue, fc.integer({ min: 1 << 20, max: 3 << 20 }),
    async (name, typed, size) => {
      const long = `${typed}1.5 -2\n`.repeat(Math.ceil(size / (typed.length + 7)));
      assert.deepEqual(await read(await fragmentOf(name, long)), { name, typed: long });
    }), { numRuns: 6 });
  const whole = 'x\n'.repeat(largest / 2);
  assert.deepEqual(await read(await fragmentOf('charkind', whole)), { name: 'charkind', typed: whole });
  assert.deepEqual(await outcome(await fragmentOf('charkind', `${whole}y`)),
    { refused: 'it holds more than a dialogue can' });
});

// Whether reading `changed` in place of `fragment` is refused or gives back exactly the dialogue.
async function refusedOrExact(changed, fragment, name, typed) {
  const result = await outcome(changed);
  if (!('refused' in result)) {
    assert.deepEqual(result, { name, typed }, `${changed} read as another dialogue than ${fragment}`);
  }
}

test('every cut of a link and every change of one character is refused or gives the dialogue exactly',
  async () => {
    await fc.assert(fc.asyncProperty(program, dialogue, fc.nat(), async (name, typed, choice) => {
      const fragment = await fragmentOf(name, typed);
      for (let end = 0; end < fragment.length; ++end) {
        await refusedOrExact(fragment.slice(0, end), fragment, name, typed);
      }
      // At each place, a character of base64url or a colon, taken in turn along the link.
      for (let at = 0; at < fragment.length; ++at) {
        const by = `${alphabet}:`[(choice + at) % 65];
        if (by !== fragment[at]) {
          await refusedOrExact(fragment.slice(0, at) + by + fragment.slice(at + 1), fragment, name, typed);
        }
      }
    }), { numRuns: 150 });
    // And every character in every place, for a dialogue stored as it is and one stored compressed.
    for (const typed of ['5\n-3\n10\n-99\n', 'a1!\n\u00e9\n\x03', `${'12.5\n'.repeat(40)}-99\n`]) {
      const fragment = await fragmentOf('bookavg', typed);
      for (let at = 0; at < fragment.length; ++at) {
        for (const by of `${alphabet}:`) {
          if (by !== fragment[at]) {
            await refusedOrExact(fragment.slice(0, at) + by + fragment.slice(at + 1), fragment, 'bookavg', typed);
          }
        }
      }
    }
  });

// Bytes as base64url, as a link holds them.
const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
// `body` marked as packed by `mark`, with a check that holds for `name` and `unpacked`.
function packed(mark, body, name, unpacked) {
  const check = Buffer.alloc(4);
  check.writeUInt32BE(zlib.crc32(unpacked, zlib.crc32(Buffer.from(`${name}\0`))));
  return base64url(Buffer.concat([Buffer.from([mark]), body, check]));
}

test('any fragment at all is read or refused, and nothing else', async () => {
  const bytes = fc.uint8Array({ maxLength: 64 });
  const fragment = fc.oneof(
    fc.string({ unit: 'binary', maxLength: 80 }),
    fc.string({ unit: fc.constantFrom(...`${alphabet}:=+/ %`), maxLength: 80 }),
    fc.tuple(program, fc.constantFrom('1', '0', '2', '', '01'), fc.string({ unit: fc.constantFrom(...alphabet) }))
      .map((parts) => parts.join(':')),
    // Random bytes with any mark and a check that holds: as they are, or raw deflate, sound or not.
    fc.tuple(program, fc.integer({ min: 0, max: 3 }), bytes).map(([name, mark, body]) =>
      `${name}:1:${packed(mark, body, name, body)}`),
    fc.tuple(program, bytes).map(([name, body]) =>
      `${name}:1:${packed(1, zlib.deflateRawSync(body), name, body)}`),
    fc.tuple(program, bytes, bytes).map(([name, body, noise]) =>
      `${name}:1:${packed(1, Buffer.concat([zlib.deflateRawSync(body).subarray(0, noise.length), noise]), name,
        body)}`),
  );
  await fc.assert(fc.asyncProperty(fragment, async (given) => {
    const result = await outcome(given);
    if (!('refused' in result)) {
      assert.equal(typeof result.typed, 'string');
    }
  }), { numRuns: 3000 });
  // Bytes that are not UTF-8, though their check holds, are refused.
  const notText = Buffer.from([0x35, 0xff, 0x0a]);
  assert.ok('refused' in await outcome(`posavg:1:${packed(0, notText, 'posavg', notText)}`));
});

// A link to `mebibytes` MiB of zeros, with the check that holds for them where `checked`: blocks of
// deflate of a MiB each, which stand alone, then an empty last block.
function zeros(mebibytes, checked) {
  const block = zlib.deflateRawSync(Buffer.alloc(1 << 20), { level: 9, finishFlush: zlib.constants.Z_FULL_FLUSH });
  const body = Buffer.concat([...Array(mebibytes).fill(block), zlib.deflateRawSync(Buffer.alloc(0))]);
  let check = zlib.crc32(Buffer.from('posavg\0'));
  for (let mebibyte = 0; checked && mebibyte < mebibytes; ++mebibyte) {
    check = zlib.crc32(Buffer.alloc(1 << 20), check);
  }
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(check);
  return `posavg:1:${base64url(Buffer.concat([Buffer.from([1]), body, tail]))}`;
}

test('a link that unpacks past the bound is refused, without unpacking it all', async () => {
  const sound = zeros(64, true);
  assert.ok(sound.length < 100_000, `a link of ${sound.length} characters`);
  assert.deepEqual(await outcome(sound), { refused: 'it holds more than a dialogue can' });
  // A gibibyte: refused with the memory it takes well below what unpacking it would.
  const huge = zeros(1024, false);
  global.gc?.();
  const before = process.memoryUsage.rss();
  let most = before;
  const watch = setInterval(() => {
    most = Math.max(most, process.memoryUsage.rss());
  }, 2);
  try {
    assert.deepEqual(await outcome(huge), { refused: 'it holds more than a dialogue can' });
  } finally {
    clearInterval(watch);
  }
  most = Math.max(most, process.memoryUsage.rss());
  assert.ok(most - before < 256 << 20, `reading the link took ${(most - before) >> 20} MiB more`);
});
