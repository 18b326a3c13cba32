// Files in and out: a file chosen or dropped on the terminal becomes the
// program's standard input, as `program < file` makes it, and what the program
// wrote on standard output in its last run can be saved.
import { keptOutput } from './console.js';

const megabytes = (bytes) => `${(bytes / (1 << 20)).toFixed(1)} MiB`;

export function wireFiles(section, terminal, name) {
  const status = section.querySelector('.status');
  const chooser = section.querySelector('.file input');
  const runWith = (file) => {
    status.textContent = `${name} reads ${file.name} (${megabytes(file.size)})`;
    terminal.run(name, file);
  };
  chooser.addEventListener('change', () => {
    if (chooser.files.length > 0) {
      runWith(chooser.files[0]);
    }
    chooser.value = '';
  });
  const place = section.querySelector('.terminal');
  place.addEventListener('dragover', (event) => {
    event.preventDefault();
    place.classList.add('dropping');
  });
  place.addEventListener('dragleave', () => place.classList.remove('dropping'));
  place.addEventListener('drop', (event) => {
    event.preventDefault();
    place.classList.remove('dropping');
    if (event.dataTransfer.files.length > 0) {
      runWith(event.dataTransfer.files[0]);
    }
  });

  section.querySelector('.save').addEventListener('click', () => {
    const { chunks, size, written } = terminal.output;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(chunks, { type: 'application/octet-stream' }));
    link.download = `${name}-output.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    status.textContent = size < written
      ? `Saved the first ${megabytes(size)} of the ${megabytes(written)} ${name} wrote: at most ` +
        `${megabytes(keptOutput)} of a run's output is kept`
      : `Saved the ${size} bytes ${name} wrote on its standard output`;
  });
}
