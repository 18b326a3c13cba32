// The work of the tool that makes the page's copies of the programs (watch-copy.mjs says what the copy
// is), on a file's text and main's syntax tree as clang prints it (-ast-dump=json): apart from any
// file or compiler, so that whatever has the text and the tree can make the copy.

const encoder = new TextEncoder();

// Thrown where a file is not one the tool can copy: its line, and why.
export class Unfit extends Error {
  constructor(line, message) {
    super(message);
    this.line = line;
  }
}

// The definition of main in what clang prints with -ast-dump=json -ast-dump-filter=main: each
// declaration the filter names, one JSON object after another. Throws Unfit where there is none.
export function mainIn(dump) {
  const main = dump.split(/\n(?=\{\n)/).filter((each) => each.trim() !== '').map((each) => JSON.parse(each))
    .find((node) => node.kind === 'FunctionDecl' && node.name === 'main' && node.inner?.some(
      (inner) => inner.kind === 'CompoundStmt'));
  if (!main) {
    throw new Unfit(1, 'no definition of main');
  }
  return main;
}

// Bytes after bytes.
const joined = (pieces) => {
  const whole = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    whole.set(piece, at);
    at += piece.length;
  }
  return whole;
};

const size = { whole: 4, single: 4, character: 1, truth: 1 };
const ringRows = 2000;
const beatLines = 65536;

// The page's copy of `text`, the Main.cpp that the copy's messages name `source`, given `main`, the
// declaration of main in its syntax tree (mainIn): the copy's bytes, and its description. Throws
// Unfit where the file is not one the tool can copy.
export function copyOf(text, main, source) {
  const bytes = encoder.encode(text);
  // The line of a byte of the file: a line end is one byte, never part of another character.
  const ends = [];
  bytes.forEach((byte, at) => {
    if (byte === 10) {
      ends.push(at);
    }
  });
  const lineAt = (offset) => {
    let [low, high] = [0, ends.length];
    while (low < high) {
      const middle = (low + high) >> 1;
      if (ends[middle] < offset) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low + 1;
  };
  const fail = (offset, message, line = offset === undefined ? 1 : lineAt(offset)) => {
    throw new Unfit(line, message);
  };

  // Where a node begins and ends, in bytes of the file; a macro's use counts where it is written.
  const place = (location) => location.expansionLoc ?? location;
  const begin = (node) => place(node.range.begin).offset;
  const end = (node) => place(node.range.end).offset + place(node.range.end).tokLen;

  // The repeated blocks, as ranges of lines.
  const blocks = [];
  text.split('\n').forEach((line, index) => {
    const marker = line.match(/^\s*\/\/\/\/ (.*) \/\/\/\/\s*$/);
    if (!marker) {
      return;
    }
    if (marker[1].startsWith('end of ')) {
      const open = blocks.at(-1);
      if (!open || open.last !== undefined) {
        fail(undefined, 'a block ends that never began', index + 1);
      }
      open.last = index + 1;
    } else {
      blocks.push({ first: index + 1 });
    }
  });
  const inBlock = (offset) => blocks.some(({ first, last }) => lineAt(offset) >= first && lineAt(offset) <= last);

  const kinds = { int: 'whole', float: 'single', char: 'character', 'signed char': 'character', bool: 'truth' };
  const kindOf = (variable) => kinds[variable.type.qualType];

  const children = (node) => (node.inner ?? []).filter(Boolean);
  function* walk(node) {
    yield node;
    for (const child of children(node)) {
      yield* walk(child);
    }
  }
  const lambdaOf = (variable) => {
    for (const node of walk(variable)) {
      if (node.kind === 'LambdaExpr') {
        return node;
      }
    }
    return null;
  };
  const bodyOf = (lambda) => children(lambda).at(-1);

  // The functions main defines as lambdas, and those of them that reach the system's read or std::cin.
  const lambdas = new Map();
  for (const node of walk(main)) {
    if (node.kind === 'VarDecl' && lambdaOf(node)) {
      lambdas.set(node.id, node);
    }
  }
  const calls = new Set(['CallExpr', 'CXXOperatorCallExpr', 'CXXMemberCallExpr']);
  const isCin = (node) => node.kind === 'DeclRefExpr' && node.referencedDecl?.name === 'cin'
    && /istream/.test(node.type?.qualType ?? '');
  // A call that takes input from std::cin: its >> or a member that reads, not one that asks its state.
  const streamReads = new Set(['operator>>', 'get', 'getline', 'ignore', 'peek', 'read', 'readsome']);
  const calleeName = (call) => {
    const callee = children(call)[0];
    if (callee?.kind === 'MemberExpr') {
      return callee.name;
    }
    for (const node of walk(callee ?? {})) {
      if (node.kind === 'DeclRefExpr') {
        return node.referencedDecl?.name;
      }
    }
    return undefined;
  };
  const isCinRead = (node) => calls.has(node.kind) && streamReads.has(calleeName(node)) && [...walk(node)].some(isCin);
  const isSystemRead = (node) => node.kind === 'DeclRefExpr' && node.referencedDecl?.kind === 'FunctionDecl'
    && node.referencedDecl.name === 'read';
  const readers = new Set();
  for (let grown = true; grown;) {
    grown = false;
    for (const [id, variable] of lambdas) {
      if (!readers.has(id) && [...walk(bodyOf(lambdaOf(variable)))].some((node) => isCinRead(node) || isSystemRead(node)
        || (node.kind === 'DeclRefExpr' && readers.has(node.referencedDecl?.id)))) {
        readers.add(id);
        grown = true;
      }
    }
  }
  // The function, defined in a block, that hands the output the program gathers to std::cout: a lambda
  // without parameters that calls std::cout's write. Before a stop, the copy calls it and flushes
  // std::cout, as the program does before a read, so that all it wrote shows while it is stopped.
  const isCout = (node) => node.kind === 'DeclRefExpr' && node.referencedDecl?.name === 'cout';
  const handOver = [...lambdas.values()].find((variable) => {
    const lambda = lambdaOf(variable);
    const introducer = text.slice(begin(lambda), begin(bodyOf(lambda)));
    return inBlock(begin(variable)) && /^\[[^\]]*\]\s*(\(\s*\))?\s*$/.test(introducer) &&
      [...walk(bodyOf(lambda))].some((node) => node.kind === 'CXXMemberCallExpr' && calleeName(node) === 'write' &&
        [...walk(node)].some(isCout));
  });
  const handOverDeclared = handOver ? end(handOver) : Infinity;
  const calledLambda = (call) => {
    if (call.kind !== 'CXXOperatorCallExpr') {
      return null;
    }
    for (const node of walk(children(call)[1] ?? {})) {
      if (node.kind === 'DeclRefExpr') {
        return lambdas.get(node.referencedDecl?.id) ?? null;
      }
    }
    return null;
  };
  const isRead = (call) => {
    const lambda = calledLambda(call);
    if (lambda) {
      return readers.has(lambda.id) && inBlock(begin(lambda));
    }
    return isCinRead(call);
  };

  // The variables, with the end of the statement that declares them, and the reads, from main's own code:
  // the bodies of its lambdas are searched for reads only.
  const variables = [];
  const reads = [];
  const loops = new Set(['ForStmt', 'WhileStmt', 'DoStmt', 'CXXForRangeStmt']);
  const body = children(main).find((inner) => inner.kind === 'CompoundStmt');
  function declarations(compound) {
    for (const statement of children(compound)) {
      if (statement.kind !== 'DeclStmt') {
        return;
      }
      for (const variable of children(statement).filter((each) => each.kind === 'VarDecl')) {
        const kind = kindOf(variable);
        if (kind && !/^const /.test(variable.type.qualType) && !inBlock(begin(variable))) {
          variables.push({ name: variable.name, kind, line: lineAt(begin(variable)), after: end(statement) });
        }
      }
    }
  }
  function visit(node, parent, inLambda) {
    if (node.kind === 'LambdaExpr') {
      visit(bodyOf(node), node, true);
      return;
    }
    if (calls.has(node.kind) && !inBlock(begin(node)) && isRead(node)) {
      if (node.range.begin.spellingLoc || node.range.end.spellingLoc) {
        fail(begin(node), 'a read of the dialogue is written in a macro');
      }
      reads.push({ begin: begin(node), end: end(node), line: lineAt(begin(node)) });
      return;
    }
    if (!inLambda && (node === body || (loops.has(parent?.kind) && children(parent).at(-1) === node))) {
      if (node.kind === 'CompoundStmt') {
        declarations(node);
      }
    }
    for (const child of children(node)) {
      visit(child, node, inLambda);
    }
  }
  visit(body, main, false);
  if (variables.length === 0) {
    fail(begin(body), 'main declares no variable to show (int, float, char or bool) at the top of its body or a loop');
  }
  if (reads.length === 0) {
    fail(begin(body), 'main makes no read of its own');
  }
  for (const [index, variable] of variables.entries()) {
    if (variables.findIndex(({ name }) => name === variable.name) !== index) {
      fail(undefined, `two variables to show are named ${variable.name}`);
    }
  }

  // The lines of the dialogue, and where the calls before them go: `stops` before a statement (or
  // around a loop's test), `marks` where a line begins without a stop of its own but the one a replay
  // asks for (a for loop's start and its step, whose changes belong to its header). Bodies must be in braces, where a call can stand before a statement.
  const stops = [];
  const marks = [];
  const lines = new Set();
  // Whether the code being followed can name the hand-over: main's body, and the lambdas in it that
  // capture by reference, once it is declared.
  let reaching = true;
  const reaches = (at) => reaching && at > handOverDeclared;
  const before = (node, line, into = stops) => {
    into.push({ at: begin(node), line, handOver: reaches(begin(node)) });
    lines.add(line);
  };
  const around = (node, line, into = stops) => {
    into.push({ at: begin(node), end: end(node), line, handOver: reaches(begin(node)) });
    lines.add(line);
  };
  const braced = (node, what) => {
    if (node?.kind !== 'CompoundStmt') {
      fail(node ? begin(node) : undefined, `${what} of the dialogue is not in braces`);
    }
    return node;
  };
  // The lambdas a statement defines, but not those inside them: their bodies are followed as their own.
  function* lambdasIn(node) {
    for (const child of children(node)) {
      if (child.kind === 'LambdaExpr') {
        yield child;
      } else {
        yield* lambdasIn(child);
      }
    }
  }
  function statements(compound) {
    for (const statement of children(compound)) {
      if (!inBlock(begin(statement))) {
        follow(statement);
      }
    }
  }
  function follow(statement) {
    const line = lineAt(begin(statement));
    const inner = statement.inner ?? [];
    if (statement.kind === 'NullStmt') {
      return;
    }
    if (statement.kind === 'CompoundStmt') {
      statements(statement);
    } else if (statement.kind === 'ForStmt') {
      const [, , test, step, loopBody] = inner;
      before(statement, line, marks);
      if (test?.kind) {
        around(test, line);
      }
      if (step?.kind) {
        around(step, line, marks);
      }
      statements(braced(loopBody, 'a loop\'s body'));
    } else if (statement.kind === 'WhileStmt') {
      const at = statement.hasVar ? 1 : 0;
      around(inner[at], line);
      statements(braced(inner[at + 1], 'a loop\'s body'));
    } else if (statement.kind === 'DoStmt') {
      before(statement, line);
      statements(braced(inner[0], 'a loop\'s body'));
      around(inner[1], lineAt(begin(inner[1])));
    } else if (statement.kind === 'IfStmt') {
      before(statement, line);
      for (let branch = statement; branch;) {
        const at = (branch.hasInit ? 1 : 0) + (branch.hasVar ? 1 : 0);
        if (branch !== statement) {
          around(branch.inner[at], lineAt(begin(branch.inner[at])));
        }
        statements(braced(branch.inner[at + 1], 'a branch'));
        const otherwise = branch.hasElse ? branch.inner[at + 2] : null;
        if (otherwise?.kind === 'IfStmt') {
          branch = otherwise;
        } else {
          if (otherwise) {
            statements(braced(otherwise, 'a branch'));
          }
          branch = null;
        }
      }
    } else {
      before(statement, line);
      for (const lambda of lambdasIn(statement)) {
        const outer = reaching;
        reaching = outer && text.startsWith('[&', begin(lambda));
        statements(bodyOf(lambda));
        reaching = outer;
      }
    }
  }
  statements(body);

  // The additions, by their places in the file; none is at a place where another is.
  const lineCount = text.split('\n').length;
  const prelude = preludeOf(variables, lineCount);
  const mainLine = lineAt(begin(main));
  const lineStart = encoder.encode(text.split('\n').slice(0, mainLine - 1).map((line) => `${line}\n`).join('')).length;
  const additions = [
    // The compiler's messages give the lines of the file itself.
    { at: lineStart, text: `${prelude}#line ${mainLine} ${JSON.stringify(source)}\n` },
    { at: begin(body) + 1, text: ' ConsolesetEnd consolesetEnd;' },
    ...variables.map(({ name, kind, after }, index) => ({
      at: after, text: ` ConsolesetWatch consolesetWatch${index}{${index}U, &${name}, ${size[kind]}U};`,
    })),
    ...reads.flatMap(({ begin: first, end: last, line }) => [
      { at: first, text: `(consoleset_watched.line = ${line}U, ` }, { at: last, text: ')' },
    ]),
    ...[[stops, 'consolesetLine'], [marks, 'consolesetPass']].flatMap(([calls, name]) => calls.flatMap(
      ({ at, end: last, line, handOver: handing }) => {
        const call = `${name}(${line}U${handing ? `, ${handOver.name}` : ''})`;
        return last === undefined ? [{ at, text: `${call}; `, first: true }]
          : [{ at, text: `(${call}, ` }, { at: last, text: ')' }];
      })),
  ];
  // A call before a statement comes before anything else added where the statement begins (a read's line).
  additions.sort((a, b) => a.at - b.at || (b.first ? 1 : 0) - (a.first ? 1 : 0));
  const pieces = [];
  let from = 0;
  for (const { at, text: added } of additions) {
    pieces.push(bytes.subarray(from, at), encoder.encode(added));
    from = at;
  }
  pieces.push(bytes.subarray(from));
  // Where the trace is in the table, in bytes from its start.
  const count = variables.length;
  const trace = { running: 4 + 8 * count, stop: 8 + 8 * count, rows: 12 + 8 * count, shown: 20 + 8 * count,
    taken: 24 + 8 * count, until: 28 + 8 * count, watching: 32 + 8 * count, ring: 40 + 12 * count,
    rowSize: 20 + 4 * count, ringRows };
  trace.breakpoints = trace.ring + trace.rowSize * ringRows;
  trace.beat = trace.breakpoints + Math.ceil((lineCount + 1) / 4) * 4;
  return {
    copy: joined(pieces),
    description: {
      variables: variables.map(({ name, kind, line }) => ({ name, kind, line })),
      reads: [...new Set(reads.map(({ line }) => line))],
      lines: [...lines].sort((a, b) => a - b),
      trace,
    },
  };
}

// What the copy adds before main: the table, and the functions that record the trace and stop.
function preludeOf(variables, lineCount) {
  return `// Added to the page's copy: where the variables that main keeps for the dialogue are, and the
// line of the read it waits in, for the page to read from the program's memory.
// The trace: a row each time a line of the dialogue leaves a variable changed, the last ${ringRows} kept.
#include <iostream>
#include <sched.h>
struct ConsolesetRow {
    unsigned line;     // the line that ran
    unsigned changed;  // the variables it changed, a bit each
    unsigned declared; // the variables declared by then, a bit each
    unsigned shown;    // how much the terminal had shown by then, as the page counts it
    unsigned taken;    // how many pieces of input the program had begun to read by then
    alignas(4) unsigned char values[${variables.length}][4];
};
struct ConsolesetWatched {
    unsigned line; // the line of the dialogue's read last begun; 0 once main has ended
    const void* where[${variables.length}]; // each variable's address, or where its last value is kept
    alignas(4) unsigned char kept[${variables.length}][4];
    unsigned running;  // the line of the dialogue that runs, 0 before the first
    unsigned stop;     // set by the page: stop before the next line of the dialogue
    unsigned rows;     // the rows recorded since main began; the ring keeps the last ones
    unsigned declared; // the variables declared at the last row, a bit each
    unsigned shown;    // set by the page whenever the program goes on: how much the terminal has shown
    unsigned taken;    // set by the page likewise: how many pieces of input the program has begun to read
    unsigned until;    // set by the page: stop once this many rows are recorded (0 for never), then 0
    unsigned watching; // set by the page: stop after a line that changes one of these variables, a bit each
    unsigned since;    // the variables changed since the last line where the program could stop
    alignas(4) unsigned char last[${variables.length}][4]; // each variable's value at the last row
    ConsolesetRow ring[${ringRows}];
    unsigned char breakpoints[${lineCount + 1}]; // set by the page: stop before each line marked here
    alignas(4) unsigned beat; // the lines begun since the program last let the page answer, to ${beatLines}
};
extern "C" ConsolesetWatched consoleset_watched;
ConsolesetWatched consoleset_watched{};
// Records a row when the line that ran left a variable changed; gives the variables it changed.
inline unsigned consolesetRecord()
{
    ConsolesetWatched& watched = consoleset_watched;
    unsigned changed = 0;
    unsigned declared = 0;
${variables.map(({ kind }, index) => `    if (watched.where[${index}] != nullptr) {
        declared |= ${1 << index}U;
        if ((watched.declared & ${1 << index}U) == 0 || __builtin_memcmp(watched.where[${index}], watched.last[${index}], ${size[kind]}) != 0) {
            changed |= ${1 << index}U;
            __builtin_memcpy(watched.last[${index}], watched.where[${index}], ${size[kind]});
        }
    }
`).join('')}    watched.declared = declared;
    if (changed != 0) {
        ConsolesetRow& row = watched.ring[watched.rows % ${ringRows}U];
        row.line = watched.running;
        row.changed = changed;
        row.declared = declared;
        row.shown = watched.shown;
        row.taken = watched.taken;
        __builtin_memcpy(row.values, watched.last, sizeof watched.last);
        ++watched.rows;
        watched.since |= changed;
    }
    return changed;
}
// Before a line of the dialogue: the row of the line before, if it changed something; then the line.
// Every so many lines the program lets the page answer (a stop with the beat at 0, which the page lets
// go on at once unless it has not answered for a while): a loop that never reads nor writes leaves
// the page, its buttons and the interrupt key working.
inline void consolesetMark(unsigned line)
{
    consolesetRecord();
    ConsolesetWatched& watched = consoleset_watched;
    watched.running = line;
    if (++watched.beat == ${beatLines}U) {
        watched.beat = 0;
        sched_yield();
        watched.beat = 1; // a stop right after is a stop, not a beat
    }
}
// Whether the rows the page waits for are recorded; it waits no more once they are.
inline bool consolesetReached()
{
    ConsolesetWatched& watched = consoleset_watched;
    const bool reached = watched.until != 0 && watched.rows >= watched.until;
    if (reached) {
        watched.until = 0;
    }
    return reached;
}
// Whether the program stops before this line: before every line, at a breakpoint, after a line that
// changed a variable the page watches, or once the rows it waits for are recorded.
inline bool consolesetStops(unsigned line)
{
    ConsolesetWatched& watched = consoleset_watched;
    consolesetMark(line);
    const bool changed = (watched.since & watched.watching) != 0;
    watched.since = 0;
    return consolesetReached() || watched.stop != 0 || watched.breakpoints[line] != 0 || changed;
}
// A stop. What the program wrote is out first, as before a read: handed over by the program's own
// hand-over, where it gathers it, and std::cout flushed; a row recorded since the count of rows given
// then counts it as shown.
inline void consolesetHold(unsigned rows)
{
    std::cout.flush();
    ConsolesetWatched& watched = consoleset_watched;
    if (watched.rows != rows) {
        watched.ring[(watched.rows - 1U) % ${ringRows}U].shown = watched.shown;
    }
    sched_yield();
}
// Before a line of the dialogue, and a stop there when the page asks for one.
inline void consolesetLine(unsigned line)
{
    const unsigned rows = consoleset_watched.rows;
    if (consolesetStops(line)) {
        consolesetHold(rows);
    }
}
template <typename HandOver>
inline void consolesetLine(unsigned line, const HandOver& handOver)
{
    const unsigned rows = consoleset_watched.rows;
    if (consolesetStops(line)) {
        handOver();
        consolesetHold(rows);
    }
}
// Where a line begins without a stop of its own (a for loop's start and step): a stop only once the
// rows the page waits for are recorded.
inline void consolesetPass(unsigned line)
{
    const unsigned rows = consoleset_watched.rows;
    consolesetMark(line);
    if (consolesetReached()) {
        consolesetHold(rows);
    }
}
template <typename HandOver>
inline void consolesetPass(unsigned line, const HandOver& handOver)
{
    const unsigned rows = consoleset_watched.rows;
    consolesetMark(line);
    if (consolesetReached()) {
        handOver();
        consolesetHold(rows);
    }
}
// Puts a variable's address in the table, and keeps its last value there when its scope ends.
struct ConsolesetWatch {
    unsigned index;
    unsigned size;
    ConsolesetWatch(unsigned at, const void* address, unsigned bytes) : index(at), size(bytes)
    {
        consoleset_watched.where[index] = address;
    }
    ConsolesetWatch(const ConsolesetWatch&) = delete;
    ConsolesetWatch& operator=(const ConsolesetWatch&) = delete;
    ~ConsolesetWatch()
    {
        __builtin_memcpy(consoleset_watched.kept[index], consoleset_watched.where[index], size);
        consoleset_watched.where[index] = consoleset_watched.kept[index];
    }
};
// Marks the end of main: declared first, its scope ends last.
struct ConsolesetEnd {
    ConsolesetEnd() = default;
    ConsolesetEnd(const ConsolesetEnd&) = delete;
    ConsolesetEnd& operator=(const ConsolesetEnd&) = delete;
    ~ConsolesetEnd()
    {
        consolesetRecord();
        consoleset_watched.line = 0;
    }
};
`;
}
