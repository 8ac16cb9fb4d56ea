// Reads an NC program with npm's gcode-toolpath (an outside G-code interpreter) and prints every
// move it found, one a line, in the program's own units:
//   line MOTION X1 Y1 X2 Y2          a rapid (G0) or straight (G1) move from (X1, Y1) to (X2, Y2)
//   arc MOTION X1 Y1 X2 Y2 CX CY     a clockwise (G2) or counter-clockwise (G3) arc about (CX, CY)
// A test tool: the NC export tests compare what it reads with the drawing they wrote.
// Usage: node gcode_reader.mjs NODE_MODULES_DIR FILE
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const [modules, file] = process.argv.slice(2);
const require = createRequire(join(resolve(modules), 'reader.js'));
const Toolpath = require('gcode-toolpath');

const moves = [];
const toolpath = new Toolpath({
  addLine: (modal, v1, v2) => moves.push(['line', modal.motion, v1.x, v1.y, v2.x, v2.y]),
  addArcCurve: (modal, v1, v2, v0) =>
    moves.push(['arc', modal.motion, v1.x, v1.y, v2.x, v2.y, v0.x, v0.y]),
});
toolpath.loadFromStringSync(readFileSync(file, 'latin1'));
for (const move of moves) {
  console.log(move.join(' '));
}
