// Where a primitive of a frame stands on the screen, worked out from what
// gl.js tells of it (its vertices and its matrix) as GL works it out: each
// triangle is clipped to the part in front of the eye, divided by w, and
// laid on the viewport; an attribute at a pixel is interpolated in the
// triangle, corrected for perspective. The guide outlines a step's
// primitive with it and finds the texture coordinates at a pixel with it.
// Window coordinates have their origin at the bottom left, as GL's; the
// page's pixels (x, y) count from the top left.

const kFloats = 9;  // a vertex: x, y, z, s, t, r, g, b, a (gl.js)

// The matrix (column-major) times (x, y, z, 1).
function clip(matrix, x, y, z) {
  return [0, 1, 2, 3].map((row) =>
    matrix[row] * x + matrix[4 + row] * y + matrix[8 + row] * z + matrix[12 + row]);
}

// A clip-space polygon's part in front of the near plane (z >= -w), each
// corner with its attributes, interpolated linearly in clip space.
function inFront(corners) {
  const kept = [];
  const distance = (corner) => corner.clip[2] + corner.clip[3];
  for (let i = 0; i < corners.length; ++i) {
    const a = corners[i];
    const b = corners[(i + 1) % corners.length];
    const da = distance(a);
    const db = distance(b);
    if (da >= 0) {
      kept.push(a);
    }
    if ((da >= 0) !== (db >= 0)) {
      const t = da / (da - db);
      kept.push({
        clip: a.clip.map((value, k) => value + (b.clip[k] - value) * t),
        attributes: a.attributes.map((value, k) => value + (b.attributes[k] - value) * t),
      });
    }
  }
  return kept;
}

// The primitive's triangles as GL rasterises them: for each, its corners in
// window coordinates (x, y, depth from 0 to 1, and 1/w) with their
// attributes (s, t), after clipping to the near plane (fanned again into
// triangles). Only the near plane is clipped: the rest of a triangle off the
// viewport is simply never a pixel.
export function windowTriangles(primitive) {
  const { vertices, matrix, viewport: [vx, vy, vw, vh] } = primitive;
  const triangles = [];
  for (let first = 0; first + 3 * kFloats <= vertices.length; first += 3 * kFloats) {
    const corners = [0, 1, 2].map((corner) => {
      const at = first + corner * kFloats;
      return {
        clip: clip(matrix, vertices[at], vertices[at + 1], vertices[at + 2]),
        attributes: [vertices[at + 3], vertices[at + 4]],
      };
    });
    const polygon = inFront(corners).map(({ clip: [x, y, z, w], attributes }) => ({
      x: vx + (x / w + 1) / 2 * vw,
      y: vy + (y / w + 1) / 2 * vh,
      depth: (z / w + 1) / 2,
      inverseW: 1 / w,
      attributes,
    }));
    for (let i = 1; i + 1 < polygon.length; ++i) {
      triangles.push([polygon[0], polygon[i], polygon[i + 1]]);
    }
  }
  return triangles;
}

// The outline of each of the primitive's triangles, in the page's pixels
// (from the top left of a window `height` high).
export function outlines(primitive, height) {
  return windowTriangles(primitive).map((triangle) =>
    triangle.map((corner) => [corner.x, height - corner.y]));
}

// The triangle under window point (x, y), nearest the eye, with the depth
// and attributes there (perspective-correct); null where none is.
export function at(primitive, x, y) {
  let best = null;
  for (const [a, b, c] of windowTriangles(primitive)) {
    const area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area === 0) {
      continue;
    }
    const wa = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
    const wb = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
    const wc = 1 - wa - wb;
    if (wa < 0 || wb < 0 || wc < 0) {
      continue;
    }
    const depth = wa * a.depth + wb * b.depth + wc * c.depth;
    if (best && best.depth <= depth) {
      continue;
    }
    const perspective = wa * a.inverseW + wb * b.inverseW + wc * c.inverseW;
    const attributes = a.attributes.map((_, k) => (wa * a.attributes[k] * a.inverseW +
      wb * b.attributes[k] * b.inverseW + wc * c.attributes[k] * c.inverseW) / perspective);
    best = { depth, attributes };
  }
  return best;
}
