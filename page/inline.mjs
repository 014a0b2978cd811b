// Writes the page as one file: the template sunpole.html with its
// placeholders replaced by the page's style sheets, the script of the
// WebAssembly core (sunpole_core.js, the WebAssembly inlined in it) and the
// page's JavaScript modules, so that the page opens from file:// with
// nothing to load.
//
//   node inline.mjs TEMPLATE CORE.js OUTPUT
//
// Placeholders, each alone on its line:
//   <!-- inline-style NAME.css -->   the style sheet NAME.css beside the template
//   <!-- inline-core -->             the core's script
//   <!-- inline-modules MAIN.mjs --> every .mjs beside the template in an
//                                    import map, as "sunpole/NAME.mjs", and
//                                    a module script importing MAIN.mjs
// The modules import each other as "sunpole/NAME.mjs".
import { readFileSync, readdirSync, writeFileSync, renameSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

const [templatePath, corePath, outputPath] = process.argv.slice(2);
if (!outputPath) {
  console.error('usage: node inline.mjs TEMPLATE CORE.js OUTPUT');
  process.exit(2);
}
const folder = dirname(templatePath);

// A script's text inside <script>: it must not close the element early.
function scriptText(text, name) {
  if (/<\/script/i.test(text) || /<!--/.test(text)) {
    throw new Error(`${name}: holds </script or <!--, which would end its inlined script`);
  }
  return text;
}

function modules(main) {
  const imports = {};
  for (const name of readdirSync(folder).filter((n) => n.endsWith('.mjs')).sort()) {
    const text = readFileSync(join(folder, name));
    imports[`sunpole/${name}`] = `data:text/javascript;base64,${text.toString('base64')}`;
  }
  if (!(`sunpole/${main}` in imports)) throw new Error(`${main}: no such module beside the template`);
  return `<script type="importmap">${JSON.stringify({ imports })}</script>\n` +
    `<script type="module">import "sunpole/${main}";</script>`;
}

const page = readFileSync(templatePath, 'utf8').replace(
  /^[ \t]*<!-- inline-(style|core|modules)(?: ([\w.-]+))? -->[ \t]*$/gm,
  (_, kind, name) => {
    if (kind === 'style') return `<style>\n${readFileSync(join(folder, name), 'utf8')}</style>`;
    if (kind === 'core') return `<script>\n${scriptText(readFileSync(corePath, 'utf8'), basename(corePath))}\n</script>`;
    return modules(name);
  });
if (/<!-- inline-/.test(page)) throw new Error(`${templatePath}: a placeholder was not replaced`);
writeFileSync(`${outputPath}.part`, page);
renameSync(`${outputPath}.part`, outputPath);
