// A program's frame, step by step, as the guide shows it: a FrameRecorder
// is the frame watcher of one run (web/gl.js tells it of each clear and
// each primitive, glut.js of the frame's end), and after each step it copies
// the program's window into a picture of its own, on the GPU. Nothing here
// draws a picture of its own: the pictures are the frame's, and what the
// page shows of a step is that step drawn again by the program's GL (a
// primitive's drawAgain), into a framebuffer of the page's.
//
// The page may try other blend factors or texture filters on this copy of
// the program (choose): they stand in for the program's own while its
// primitive draws, and the program's are put back after it.
//
// The page's own textures live on texture unit 1, which the programs never
// use; after its drawing the page asks the program's GL to put back its
// state (Module.restoreGlState).

const kGatherWidth = 64;  // pixels of pictures read back at once

// Kept pictures: the frame after each step, and the page's replays. A copy
// of the window keeps the window's format, RGBA or RGB (a program that asks
// for no alpha has none there), as WebGL's copies require; the page's own
// pictures are RGBA, which every GPU can draw into.
class Picture {
  constructor(gl, width, height, { depth = false, format = gl.RGBA } = {}) {
    this.width = width;
    this.height = height;
    this.texture = gl.createTexture();
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, null);
    for (const [parameter, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST],
      [gl.TEXTURE_MAG_FILTER, gl.NEAREST], [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE],
      [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
      gl.texParameteri(gl.TEXTURE_2D, parameter, value);
    }
    gl.activeTexture(gl.TEXTURE0);
    this.framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, this.texture, 0);
    if (depth) {
      const buffer = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, buffer);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, width, height);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, buffer);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }
}

// Shows a kept picture in a page's canvas: drawn as it is into the
// program's window (whose picture has been kept already), alpha set to 1,
// so that a frame whose alpha a blend left below 1 shows its colours as the
// frame holds them, and taken from there.
const kShowVertex = 'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }';
const kShowFragment = '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n' +
  'precision mediump float;\n#endif\nuniform sampler2D picture; uniform vec2 size;' +
  'uniform bool opaque; void main() { vec4 texel = texture2D(picture, gl_FragCoord.xy / size);' +
  ' gl_FragColor = opaque ? vec4(texel.rgb, 1.0) : texel; }';

// A shader program of the page's own, its corners at attribute 0.
export function linkProgram(gl, vertex, fragment) {
  const program = gl.createProgram();
  for (const [stage, source] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
    const shader = gl.createShader(stage);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    gl.attachShader(program, shader);
  }
  gl.bindAttribLocation(program, 0, 'corner');
  gl.linkProgram(program);
  return program;
}

export class FrameRecorder {
  // `gl`, the program's context, whose window is `width` x `height`.
  constructor(gl, width, height) {
    this.gl = gl;
    this.width = width;
    this.height = height;
    this.format = gl.getContextAttributes()?.alpha === false ? gl.RGB : gl.RGBA;
    this.module = null;  // the run, once started (attach)
    this.number = 0;  // frames drawn so far
    this.steps = [];  // the last whole frame's steps
    this.listeners = [];
    this.hooks = [];  // { drawing(step), drawn(step), frameDone(frame) } of the page's parts
    this.choices = { blend: [], filters: null };
    this.building = [];  // the steps of the frame being drawn
    this.blended = 0;  // blended primitives so far in it
    this.resources = null;
    const recorder = this;
    this.watcher = {
      cleared(clear) {
        recorder.step({ kind: 'clear', clear });
      },
      drawing(primitive) {
        recorder.drawing(primitive);
      },
      drawn(primitive) {
        recorder.step({ kind: 'primitive', primitive, ...recorder.drawnWith });
      },
      frameDone() {
        recorder.frameDone();
      },
    };
  }

  // The run that this recorder watches, for its GL state.
  attach(module) {
    this.module = module;
  }

  // The GPU's resources are gone with a lost context.
  reset() {
    this.resources = null;
    this.building = [];
    this.steps = [];
    this.blended = 0;
  }

  onFrame(listener) {
    this.listeners.push(listener);
  }

  // Other factors for the `blendedIndex`-th blended primitive of each
  // frame ([source, destination], or null for the program's own), or other
  // filters for every textured one ({ min, mag, anisotropy }, or null).
  chooseBlend(blendedIndex, factors) {
    this.choices.blend[blendedIndex] = factors;
  }

  chooseFilters(filters) {
    this.choices.filters = filters;
  }

  gpu() {
    if (!this.resources) {
      const gl = this.gl;
      const program = linkProgram(gl, kShowVertex, kShowFragment);
      const corners = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, corners);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]),
        gl.STATIC_DRAW);
      this.resources = {
        show: { program, corners, picture: gl.getUniformLocation(program, 'picture'),
          size: gl.getUniformLocation(program, 'size'),
          opaque: gl.getUniformLocation(program, 'opaque') },
        snapshots: [],  // by step
        kept: new Map(),  // the page's own pictures, by name
        gathered: new Picture(gl, kGatherWidth, 1, { format: this.format }),
        anisotropy: gl.getExtension('EXT_texture_filter_anisotropic'),
      };
      this.restore();
    }
    return this.resources;
  }

  restore() {
    this.module?.restoreGlState?.();
  }

  drawing(primitive) {
    const gl = this.gl;
    const blendedIndex = primitive.blending ? this.blended++ : null;
    const chosenBlend = blendedIndex === null ? null : this.choices.blend[blendedIndex] ?? null;
    if (chosenBlend) {
      gl.blendFunc(...chosenBlend);
    }
    const chosenFilters = primitive.texture ? this.choices.filters : null;
    if (chosenFilters) {
      this.setFilters(primitive.texture.object, chosenFilters);
    }
    this.drawnWith = {
      blendedIndex,
      blendFactors: chosenBlend ?? primitive.blendFactors,
      filters: primitive.texture ? chosenFilters ?? this.ownFilters(primitive.texture) : null,
      chosen: Boolean(chosenBlend || chosenFilters),
    };
  }

  ownFilters(texture) {
    return { min: texture.parameters.min, mag: texture.parameters.mag, anisotropy: 1 };
  }

  // Filters for a texture of the program's, on its own unit, 0.
  setFilters(texture, { min, mag, anisotropy = 1 }) {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, min);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, mag);
    const extension = this.gpu().anisotropy;
    if (extension) {
      gl.texParameterf(gl.TEXTURE_2D, extension.TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
  }

  // A step is done: the window as it stands now is kept as its picture.
  step(step) {
    const gl = this.gl;
    const { snapshots } = this.gpu();
    step.index = this.building.length;
    snapshots[step.index] ??= new Picture(gl, this.width, this.height, { format: this.format });
    step.picture = snapshots[step.index];
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, step.picture.texture);
    gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, this.width, this.height);
    gl.activeTexture(gl.TEXTURE0);
    this.building.push(step);
    for (const hook of this.hooks) {
      hook.drawn?.(step, this);
    }
    if (step.primitive) {
      // The program's own factors and filters again, as it left them.
      if (step.chosen) {
        if (step.primitive.texture && step.filters) {
          this.setFilters(step.primitive.texture.object, this.ownFilters(step.primitive.texture));
        }
      }
      this.restore();
    }
  }

  frameDone() {
    this.steps = this.building;
    this.building = [];
    this.blended = 0;
    ++this.number;
    const frame = { number: this.number, steps: this.steps };
    for (const hook of this.hooks) {
      hook.frameDone?.(frame, this);
    }
    for (const listener of this.listeners) {
      listener(frame);
    }
  }

  // A picture of the page's own, for replays, by name: made once, and gone
  // with the GPU's resources (reset). `depth`: with a depth buffer.
  picture(name, { depth = false, width = this.width, height = this.height } = {}) {
    const { kept } = this.gpu();
    if (!kept.has(name)) {
      kept.set(name, new Picture(this.gl, width, height, { depth }));
      this.restore();
    }
    return kept.get(name);
  }

  // The window as it stands, into `picture` too (a window with alpha only).
  copyWindowInto(picture) {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, picture.texture);
    gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, this.width, this.height);
    gl.activeTexture(gl.TEXTURE0);
  }

  // A step's primitive drawn again into `picture` (cleared first to
  // `clear`, if given), with `options` as drawAgain takes them, and, for a
  // textured one, `filters` (or the step's own): the GPU's own sampling.
  replay(step, picture, { clear = null, filters = step.filters, ...options } = {}) {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
    gl.viewport(0, 0, picture.width, picture.height);
    if (clear) {
      gl.clearColor(...clear);
      gl.clearDepth(1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    }
    const texture = options.texture ?? step.primitive.texture?.object;
    const own = step.primitive.texture && this.ownFilters(step.primitive.texture);
    if (texture && filters) {
      this.setFilters(texture, filters);
    }
    step.primitive.drawAgain({ into: picture.framebuffer, viewport: [0, 0, picture.width,
      picture.height], ...options });
    if (texture && filters && !options.texture) {
      this.setFilters(texture, own);
    }
    this.restore();
  }

  // A kept picture into a canvas of the page (2D, as large as the picture).
  show(picture, canvas) {
    const gl = this.gl;
    this.copy(picture.texture, null, picture.width, picture.height, true);
    canvas.getContext('2d', { alpha: false }).drawImage(gl.canvas, 0, 0, picture.width,
      picture.height, 0, 0, canvas.width, canvas.height);
    this.restore();
  }

  // A texture into a picture of the page's as large as the level to read:
  // each pixel takes the texel at its centre.
  drawTexture(texture, picture) {
    this.copy(texture, picture.framebuffer, picture.width, picture.height, false);
    this.restore();
  }

  // `texture`'s texels into `framebuffer` (null: the program's window),
  // pixel for pixel, with alpha 1 where `opaque`.
  copy(texture, framebuffer, width, height, opaque) {
    const gl = this.gl;
    const { show } = this.gpu();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.viewport(0, 0, width, height);
    gl.disable(gl.BLEND);
    gl.disable(gl.DEPTH_TEST);
    gl.useProgram(show.program);
    gl.bindBuffer(gl.ARRAY_BUFFER, show.corners);
    gl.enableVertexAttribArray(0);
    gl.disableVertexAttribArray(1);
    gl.disableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(show.picture, 1);
    gl.uniform2f(show.size, width, height);
    gl.uniform1i(show.opaque, opaque ? 1 : 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // RGBA at (x, y), from the top left, of each of `pictures`, in one read.
  pixelOf(pictures, x, y) {
    const gl = this.gl;
    const { gathered } = this.gpu();
    const out = [];
    for (let first = 0; first < pictures.length; first += kGatherWidth) {
      const some = pictures.slice(first, first + kGatherWidth);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, gathered.texture);
      for (const [i, picture] of some.entries()) {
        gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
        gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, i, 0, x, picture.height - 1 - y, 1, 1);
      }
      gl.activeTexture(gl.TEXTURE0);
      const pixels = new Uint8Array(some.length * 4);
      gl.bindFramebuffer(gl.FRAMEBUFFER, gathered.framebuffer);
      gl.readPixels(0, 0, some.length, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      for (let i = 0; i < some.length; ++i) {
        out.push([...pixels.subarray(i * 4, i * 4 + 4)]);
      }
    }
    this.restore();
    return out;
  }

  // A whole picture's RGBA, bottom row first.
  read(picture) {
    const gl = this.gl;
    const pixels = new Uint8Array(picture.width * picture.height * 4);
    gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
    gl.readPixels(0, 0, picture.width, picture.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    this.restore();
    return pixels;
  }
}
