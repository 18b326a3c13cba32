// Makes the copy of a program's Main.cpp that the page runs, so that the page can show the variables
// that main keeps for the dialogue and the read it waits in, from the program's own memory:
//
//     node watch-copy.mjs <Main.cpp> <copy.cpp> <description.json> <compiler> [<flag>...]
//
// It reads main from clang's syntax tree (the compiler's -ast-dump=json, with the flags the program
// is built with). The variables are those that open main's body or the body of a loop in it, of a
// kind the page can show (int, float, char, bool), outside the blocks that the programs repeat
// (from `//// <name>: ... ////` to `//// end of <name> ////`). The dialogue's reads are the reads
// that its own code makes: a call of a function defined in one of those blocks that reaches the
// system's read or std::cin, or a use of std::cin outside them.
//
// The copy is the file with a few additions, nothing taken away, and the compiler's messages on it
// give the file's own lines: a table, exported as `consoleset_watched`, of the line of the dialogue's read last begun
// (0 once main has ended) and each variable's address; after each variable's declaration, an object
// that puts its address in the table and, when the variable's scope ends, its last value; and
// before each read, its line. The description gives the page the table's layout: the variables'
// names, kinds and lines, and the lines of the reads. A file the tool cannot read fails with its
// file and line.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';

const [source, copy, description, compiler, ...flags] = process.argv.slice(2);
if (!compiler) {
  console.error('usage: node watch-copy.mjs <Main.cpp> <copy.cpp> <description.json> <compiler> [<flag>...]');
  process.exit(2);
}
const text = readFileSync(source, 'utf8');
const bytes = Buffer.from(text, 'utf8');
const lineAt = (offset) => bytes.subarray(0, offset).toString('utf8').split('\n').length;
const fail = (offset, message, line = offset === undefined ? 1 : lineAt(offset)) => {
  console.error(`${source}:${line}: ${message}`);
  process.exit(1);
};

// The syntax tree of main: clang prints each declaration the filter names, one JSON object after another.
const dump = spawnSync(compiler, [...flags, '-fsyntax-only', '-Xclang', '-ast-dump=json', '-Xclang',
  '-ast-dump-filter=main', source], { encoding: 'utf8', maxBuffer: 1 << 30 });
if (dump.status !== 0) {
  process.stderr.write(dump.stderr);
  const [, line = 1] = dump.stderr.match(/:(\d+):\d+: (?:fatal )?error:/) ?? [];
  fail(undefined, 'clang cannot read the file', line);
}
const main = dump.stdout.split(/\n(?=\{\n)/).map((each) => JSON.parse(each))
  .find((node) => node.kind === 'FunctionDecl' && node.name === 'main' && node.inner?.some(
    (inner) => inner.kind === 'CompoundStmt'));
if (!main) {
  fail(undefined, 'no definition of main');
}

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

// The additions, by their places in the file; none is at a place where another is.
const size = { whole: 4, single: 4, character: 1, truth: 1 };
const prelude = `// Added to the page's copy: where the variables that main keeps for the dialogue are, and the
// line of the read it waits in, for the page to read from the program's memory.
struct ConsolesetWatched {
    unsigned line; // the line of the dialogue's read last begun; 0 once main has ended
    const void* where[${variables.length}]; // each variable's address, or where its last value is kept
    alignas(4) unsigned char kept[${variables.length}][4];
};
extern "C" ConsolesetWatched consoleset_watched;
ConsolesetWatched consoleset_watched{};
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
    ~ConsolesetEnd() { consoleset_watched.line = 0; }
};
`;
const mainLine = lineAt(begin(main));
const lineStart = Buffer.byteLength(text.split('\n').slice(0, mainLine - 1).map((line) => `${line}\n`).join(''));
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
];
additions.sort((a, b) => a.at - b.at);
const pieces = [];
let from = 0;
for (const { at, text: added } of additions) {
  pieces.push(bytes.subarray(from, at), Buffer.from(added));
  from = at;
}
pieces.push(bytes.subarray(from));
writeFileSync(copy, Buffer.concat(pieces));
writeFileSync(description, `${JSON.stringify({
  variables: variables.map(({ name, kind, line }) => ({ name, kind, line })),
  reads: [...new Set(reads.map(({ line }) => line))],
}, null, 2)}\n`);
