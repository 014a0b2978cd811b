// The page: the instant and the orientation of the Sun at it.
import { loadCore } from 'sunpole/core.mjs';

const core = await loadCore();

const instant = document.getElementById('instant');
const problem = document.getElementById('instant-problem');
const orientation = document.getElementById('orientation');
const fields = ['p', 'b0', 'l0', 'rotation', 'radius'];

// Shows the orientation of the instant typed, or the command's message for
// a text that is not one, leaving what was shown; an empty field clears
// it.
function showOrientation() {
  const text = instant.value.trim();
  if (text === '') {
    problem.hidden = true;
    instant.removeAttribute('aria-invalid');
    for (const name of ['instant', ...fields]) delete orientation.dataset[name];
    orientation.querySelectorAll('dd').forEach((dd) => { dd.textContent = ''; });
    return;
  }
  const result = core.orientation(text);
  if (result.error) {
    problem.textContent = result.error;
    problem.hidden = false;
    instant.setAttribute('aria-invalid', 'true');
    return;
  }
  problem.hidden = true;
  instant.removeAttribute('aria-invalid');
  orientation.dataset.instant = result.instant;
  for (const name of fields) {
    orientation.dataset[name] = result[name];
    const unit = name === 'rotation' ? '' : name === 'radius' ? '\u2033' : '\u00b0';
    orientation.querySelector(`[data-field="${name}"]`).textContent = result[name] + unit;
  }
}

instant.addEventListener('input', showOrientation);
instant.addEventListener('change', showOrientation);
document.body.dataset.ready = 'true';
