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
// The lines of the dialogue are the statements of main and of the lambdas it defines outside those
// blocks, and a loop's header each time its test is made; a call of a function defined in a block is
// one line, whose inside is not followed.
//
// The copy is the file with a few additions, nothing taken away, and the compiler's messages on it
// give the file's own lines: a table, exported as `consoleset_watched`, of the line of the dialogue's read last begun
// (0 once main has ended) and each variable's address; after each variable's declaration, an object
// that puts its address in the table and, when the variable's scope ends, its last value; before
// each read, its line; and before each line of the dialogue, a call that records a row of the trace
// when the line that ran before it left a variable changed (the line, which variables changed, every
// value, and how much the terminal had shown and the program had read by then, which the page sets in
// the table whenever the program goes on, in a ring of the last rows in the table) and stops the
// program, by the WASI function sched_yield, when the table asks for a stop there (before every line,
// at a breakpoint, after a change of a variable it watches, or once a number of rows is recorded: the
// page replays a dialogue to a row so; the page makes that call wait; elsewhere it
// returns at once), once what the program wrote is out, as before a read (the output it gathers handed
// to std::cout by its own function for that, and std::cout flushed). The description gives the page the table's layout: the variables' names, kinds
// and lines, the lines of the reads, the lines where the program can stop, and where the trace is.
// A file the tool cannot read fails with its file and line. The work on the text and the tree is
// copying.mjs's, which needs neither a file nor a compiler.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { Unfit, copyOf, mainIn } from './copying.mjs';

const [source, copy, description, compiler, ...flags] = process.argv.slice(2);
if (!compiler) {
  console.error('usage: node watch-copy.mjs <Main.cpp> <copy.cpp> <description.json> <compiler> [<flag>...]');
  process.exit(2);
}
const fail = (line, message) => {
  console.error(`${source}:${line}: ${message}`);
  process.exit(1);
};
const text = readFileSync(source, 'utf8');

// The syntax tree of main.
const dump = spawnSync(compiler, [...flags, '-fsyntax-only', '-Xclang', '-ast-dump=json', '-Xclang',
  '-ast-dump-filter=main', source], { encoding: 'utf8', maxBuffer: 1 << 30 });
if (dump.status !== 0) {
  process.stderr.write(dump.stderr);
  const [, line = 1] = dump.stderr.match(/:(\d+):\d+: (?:fatal )?error:/) ?? [];
  fail(line, 'clang cannot read the file');
}
try {
  const made = copyOf(text, mainIn(dump.stdout), source);
  writeFileSync(copy, made.copy);
  writeFileSync(description, `${JSON.stringify(made.description, null, 2)}\n`);
} catch (error) {
  if (!(error instanceof Unfit)) {
    throw error;
  }
  fail(error.line, error.message);
}
