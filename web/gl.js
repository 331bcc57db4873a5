// The fixed-function OpenGL that the two programs use, on WebGL 1: the
// matrix stacks, immediate-mode quads with a colour and a texture coordinate
// per vertex, and GL_TEXTURE_2D as a switch; nothing more. The texture
// environment is GL's default, modulate: a fragment is the texel times the
// colour, or the colour alone with texturing off. Everything else (textures,
// blending, depth, clearing, the viewport) is WebGL's own, through emscripten's
// GL library; only the blend's switch and factors are noted on the way, for a
// frame watcher (below). Linked with --js-library in place of its legacy-GL emulation,
// which is many times the size and slower to start.
//
// A page may watch the frame being built (Module.frameWatcher; the guide
// does, to show the frame step by step): it hears of each clear,
// cleared(clear), of each primitive just before it is drawn, drawing(primitive),
// and just after, drawn(primitive), and, from glut.js, of the frame's end,
// frameDone(). A primitive tells how it is drawn, as the program set it:
// its vertices and matrix, its colour, its texture (the image's file name,
// size, level-0 texels as uploaded, and filters), blending and its factors,
// the depth test and the viewport; asking WebGL would cost a round trip to
// the GPU. The page may draw it again (primitive.drawAgain(options)), into a
// framebuffer of its own, in another colour, with another texture or
// blending, at any time while the program runs; and after drawing of its
// own, it puts back GL's state as the program left it (Module.restoreGlState).
// Without a watcher, nothing of this is kept.

var LibraryFixedFunctionGl = {
  $fixedGl__deps: ['$GL'],
  // The page's context is there before the program starts: the GPU compiles
  // while the WebAssembly starts and main reads its images.
  $fixedGl__postset: 'fixedGl.compile(Module["preinitializedWebGLContext"]);' +
                     'Module["restoreGlState"] = function() { fixedGl.restore(); };',
  $fixedGl: {
    kModelview: 0x1700,
    kProjection: 0x1701,
    kQuads: 0x0007,
    kTexture2d: 0x0DE1,
    kBlend: 0x0BE2,
    kFloatsPerVertex: 9,  // x, y, z, s, t, r, g, b, a

    stacks: null,  // per matrix mode, each matrix a Float32Array, as GL keeps them
    mode: 0x1700,
    kDepthTest: 0x0B71,
    kMinFilter: 0x2801,
    kMagFilter: 0x2800,
    kWrapS: 0x2802,
    kWrapT: 0x2803,
    texturing: false,
    blending: false,
    blendFactors: [1, 0],  // GL_ONE, GL_ZERO
    depthTest: false,
    viewport: [0, 0, 0, 0],
    clearColour: [0, 0, 0, 0],
    bound: 0,  // the texture name on unit 0, the only unit the programs use
    textures: {},  // name -> what a watcher is told of it (watched runs only)
    texCoord: [0, 0],
    colour: [1, 1, 1, 1],
    primitive: null,  // the vertices since glBegin, or null outside glBegin/glEnd
    drawing: null,  // the shader program, its locations and its vertex buffer

    init: function() {
      fixedGl.stacks = {};
      fixedGl.stacks[fixedGl.kModelview] = [fixedGl.identity()];
      fixedGl.stacks[fixedGl.kProjection] = [fixedGl.identity()];
    },

    identity: function() {
      return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    },

    stack: function() {
      if (!fixedGl.stacks) fixedGl.init();
      return fixedGl.stacks[fixedGl.mode];
    },

    top: function() {
      var stack = fixedGl.stack();
      return stack[stack.length - 1];
    },

    // a x b, column-major, as GL stores matrices.
    product: function(a, b) {
      var result = new Float32Array(16);
      for (var column = 0; column < 4; ++column) {
        for (var row = 0; row < 4; ++row) {
          var sum = 0;
          for (var k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
          result[column * 4 + row] = sum;
        }
      }
      return result;
    },

    // The current matrix times `matrix`, as every GL matrix operation does.
    multiply: function(matrix) {
      var stack = fixedGl.stack();
      stack[stack.length - 1] = fixedGl.product(stack[stack.length - 1], matrix);
    },

    // Compiled once per context: in the page's context as the program's
    // module is made, so that the first frame finds the shaders ready instead
    // of waiting for them (only its uniform look-ups wait for the link), or
    // else at the first primitive. Where the browser can compile in
    // parallel, it is asked to.
    compile: function(gl) {
      if (!gl) return null;
      if (fixedGl.drawing && fixedGl.drawing.context === gl) return fixedGl.drawing;
      gl.getExtension('KHR_parallel_shader_compile');
      var vertexShader =
        'attribute vec3 position; attribute vec2 texCoord; attribute vec4 colour;' +
        'uniform mat4 matrix; varying vec2 vTexCoord; varying vec4 vColour;' +
        'void main() { vTexCoord = texCoord; vColour = colour;' +
        ' gl_Position = matrix * vec4(position, 1.0); }';
      // Texture coordinates reach 16 on the floor: at high precision where the
      // GPU has it, as on the desktop, so that a phone's 16-bit mediump does
      // not step them by 1/64 (two of the floor image's texels).
      var fragmentShader =
        '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n' +
        '#else\nprecision mediump float;\n#endif\n' +
        'uniform sampler2D sampler; uniform bool textured;' +
        'varying vec2 vTexCoord; varying vec4 vColour;' +
        'void main() { gl_FragColor = textured ? texture2D(sampler, vTexCoord) * vColour : vColour; }';
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, vertexShader], [gl.FRAGMENT_SHADER, fragmentShader]].forEach(
        function(stage) {
          var shader = gl.createShader(stage[0]);
          gl.shaderSource(shader, stage[1]);
          gl.compileShader(shader);
          gl.attachShader(program, shader);
        });
      gl.bindAttribLocation(program, 0, 'position');
      gl.bindAttribLocation(program, 1, 'texCoord');
      gl.bindAttribLocation(program, 2, 'colour');
      gl.linkProgram(program);
      fixedGl.drawing = {context: gl, program: program, buffer: gl.createBuffer()};
      return fixedGl.drawing;
    },

    // The linked program and its uniforms, asked for at the first primitive.
    prepare: function() {
      var drawing = fixedGl.compile(GLctx);
      if (!drawing.matrix) {
        drawing.matrix = GLctx.getUniformLocation(drawing.program, 'matrix');
        drawing.textured = GLctx.getUniformLocation(drawing.program, 'textured');
        drawing.sampler = GLctx.getUniformLocation(drawing.program, 'sampler');
      }
      return drawing;
    },

    // Quads become two triangles each, (0, 1, 2) and (0, 2, 3), as GL splits them.
    triangles: function(vertices) {
      var size = fixedGl.kFloatsPerVertex;
      var quads = Math.floor(vertices.length / (4 * size));
      var result = new Float32Array(quads * 6 * size);
      var out = 0;
      for (var quad = 0; quad < quads; ++quad) {
        [0, 1, 2, 0, 2, 3].forEach(function(corner) {
          var from = (quad * 4 + corner) * size;
          for (var i = 0; i < size; ++i) result[out++] = vertices[from + i];
        });
      }
      return result;
    },

    draw: function(vertices) {
      var triangles = fixedGl.triangles(vertices);
      if (triangles.length === 0) return;
      var watcher = Module['frameWatcher'];
      if (!watcher) {
        fixedGl.drawTriangles(triangles, fixedGl.currentMatrix());
        return;
      }
      var primitive = fixedGl.describe(triangles);
      watcher['drawing'](primitive);
      fixedGl.drawTriangles(triangles, primitive['matrix']);
      watcher['drawn'](primitive);
    },

    currentMatrix: function() {
      var projection = fixedGl.stacks[fixedGl.kProjection];
      var modelview = fixedGl.stacks[fixedGl.kModelview];
      return fixedGl.product(projection[projection.length - 1], modelview[modelview.length - 1]);
    },

    // A primitive as a watcher hears of it.
    describe: function(triangles) {
      var matrix = fixedGl.currentMatrix();
      var textured = fixedGl.texturing;
      var texture = textured ? fixedGl.textureInfo(fixedGl.bound) : null;
      return {
        'vertices': triangles,  // x, y, z, s, t, r, g, b, a a vertex, three a triangle
        'matrix': matrix,
        'colour': Array.prototype.slice.call(triangles, 5, 9),
        'texture': texture,
        'blending': fixedGl.blending,
        'blendFactors': fixedGl.blendFactors.slice(),
        'depthTest': fixedGl.depthTest,
        'viewport': fixedGl.viewport.slice(),
        // Options: 'into' a framebuffer of the page's; 'colour' in place of
        // the vertices'; 'texture', a WebGLTexture in place of the
        // primitive's; 'blend', null for none or [source, destination];
        // 'depthTest'; 'viewport'. What is not given is as the frame had it.
        'drawAgain': function(options) {
          options = options || {};
          var gl = GLctx;
          if (options['into'] !== undefined) gl.bindFramebuffer(gl.FRAMEBUFFER, options['into']);
          if (options['viewport']) gl.viewport.apply(gl, options['viewport']);
          if (textured) {
            gl.bindTexture(gl.TEXTURE_2D, options['texture'] || (texture && texture['object']));
          }
          if (options['blend'] === null) gl.disable(gl.BLEND);
          if (options['blend']) {
            gl.enable(gl.BLEND);
            gl.blendFunc(options['blend'][0], options['blend'][1]);
          }
          if (options['depthTest'] !== undefined) {
            options['depthTest'] ? gl.enable(gl.DEPTH_TEST) : gl.disable(gl.DEPTH_TEST);
          }
          var colour = options['colour'];
          fixedGl.drawTriangles(colour ? fixedGl.recoloured(triangles, colour) : triangles, matrix,
                                textured);
          fixedGl.restore();
        },
      };
    },

    // What a watcher is told of a texture: its image as the loader gave it
    // and the filters and wrapping that the program chose.
    textureInfo: function(name) {
      var info = fixedGl.textures[name];
      if (!info) return null;
      var parameters = {};
      parameters['min'] = info.parameters[fixedGl.kMinFilter];
      parameters['mag'] = info.parameters[fixedGl.kMagFilter];
      parameters['wrapS'] = info.parameters[fixedGl.kWrapS];
      parameters['wrapT'] = info.parameters[fixedGl.kWrapT];
      return {
        'name': name,
        'object': GL.textures[name],
        'file': info.file,
        'width': info.width,
        'height': info.height,
        'channels': info.channels,
        'texels': info.texels,  // level 0, rows from t = 0, as uploaded
        'parameters': parameters,
      };
    },

    // GL's state as the program left it, put back after the page's drawing.
    restore: function() {
      var gl = GLctx;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport.apply(gl, fixedGl.viewport);
      fixedGl.blending ? gl.enable(gl.BLEND) : gl.disable(gl.BLEND);
      gl.blendFunc(fixedGl.blendFactors[0], fixedGl.blendFactors[1]);
      fixedGl.depthTest ? gl.enable(gl.DEPTH_TEST) : gl.disable(gl.DEPTH_TEST);
      gl.clearColor.apply(gl, fixedGl.clearColour);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, GL.textures[fixedGl.bound] || null);
    },

    recoloured: function(triangles, colour) {
      var result = new Float32Array(triangles);
      for (var at = 5; at < result.length; at += fixedGl.kFloatsPerVertex) {
        result.set(colour, at);
      }
      return result;
    },

    drawTriangles: function(triangles, matrix, textured) {
      var drawing = fixedGl.prepare();
      var stride = fixedGl.kFloatsPerVertex * 4;
      GLctx.useProgram(drawing.program);
      GLctx.bindBuffer(GLctx.ARRAY_BUFFER, drawing.buffer);
      GLctx.bufferData(GLctx.ARRAY_BUFFER, triangles, GLctx.STREAM_DRAW);
      [[0, 3, 0], [1, 2, 12], [2, 4, 20]].forEach(function(attribute) {
        GLctx.enableVertexAttribArray(attribute[0]);
        GLctx.vertexAttribPointer(attribute[0], attribute[1], GLctx.FLOAT, false, stride,
                                  attribute[2]);
      });
      GLctx.uniformMatrix4fv(drawing.matrix, false, matrix);
      GLctx.uniform1i(drawing.textured, (textured === undefined ? fixedGl.texturing : textured) ? 1 : 0);
      GLctx.uniform1i(drawing.sampler, 0);
      GLctx.drawArrays(GLctx.TRIANGLES, 0, triangles.length / fixedGl.kFloatsPerVertex);
    },

    // GL_TEXTURE_2D is the shader's; every other switch is WebGL's own.
    setCapability: function(capability, on) {
      if (capability === fixedGl.kBlend) {
        fixedGl.blending = on;
      }
      if (capability === fixedGl.kDepthTest) {
        fixedGl.depthTest = on;
      }
      if (capability === fixedGl.kTexture2d) {
        fixedGl.texturing = on;
      } else if (on) {
        GLctx.enable(capability);
      } else {
        GLctx.disable(capability);
      }
    },

    vertex: function(x, y, z) {
      if (!fixedGl.primitive) return;
      fixedGl.primitive.push(x, y, z, fixedGl.texCoord[0], fixedGl.texCoord[1],
                             fixedGl.colour[0], fixedGl.colour[1], fixedGl.colour[2],
                             fixedGl.colour[3]);
    },
  },

  glMatrixMode__deps: ['$fixedGl'],
  glMatrixMode: function(mode) {
    if (mode !== fixedGl.kModelview && mode !== fixedGl.kProjection) {
      GL.recordError(0x500 /* GL_INVALID_ENUM */);
      return;
    }
    fixedGl.mode = mode;
  },

  glLoadIdentity__deps: ['$fixedGl'],
  glLoadIdentity: function() {
    var stack = fixedGl.stack();
    stack[stack.length - 1] = fixedGl.identity();
  },

  glPushMatrix__deps: ['$fixedGl'],
  glPushMatrix: function() {
    fixedGl.stack().push(new Float32Array(fixedGl.top()));
  },

  glPopMatrix__deps: ['$fixedGl'],
  glPopMatrix: function() {
    var stack = fixedGl.stack();
    if (stack.length === 1) {
      GL.recordError(0x504 /* GL_STACK_UNDERFLOW */);
      return;
    }
    stack.pop();
  },

  glMultMatrixd__deps: ['$fixedGl'],
  glMultMatrixd: function(matrix) {
    fixedGl.multiply(new Float32Array(HEAPF64.subarray(matrix >> 3, (matrix >> 3) + 16)));
  },

  glTranslated__deps: ['$fixedGl'],
  glTranslated: function(x, y, z) {
    fixedGl.multiply(new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]));
  },

  // About the axis (x, y, z), by `angle` degrees, counter-clockwise.
  glRotatef__deps: ['$fixedGl'],
  glRotatef: function(angle, x, y, z) {
    var length = Math.sqrt(x * x + y * y + z * z);
    if (length === 0) return;
    x /= length;
    y /= length;
    z /= length;
    var radians = angle * Math.PI / 180;
    var c = Math.cos(radians);
    var s = Math.sin(radians);
    var t = 1 - c;
    fixedGl.multiply(new Float32Array([
      x * x * t + c, y * x * t + z * s, x * z * t - y * s, 0,
      x * y * t - z * s, y * y * t + c, y * z * t + x * s, 0,
      x * z * t + y * s, y * z * t - x * s, z * z * t + c, 0,
      0, 0, 0, 1]));
  },

  glOrtho__deps: ['$fixedGl'],
  glOrtho: function(left, right, bottom, top, near, far) {
    fixedGl.multiply(new Float32Array([
      2 / (right - left), 0, 0, 0,
      0, 2 / (top - bottom), 0, 0,
      0, 0, -2 / (far - near), 0,
      -(right + left) / (right - left), -(top + bottom) / (top - bottom),
      -(far + near) / (far - near), 1]));
  },

  glEnable__deps: ['$fixedGl'],
  glEnable: function(capability) {
    fixedGl.setCapability(capability, true);
  },

  glDisable__deps: ['$fixedGl'],
  glDisable: function(capability) {
    fixedGl.setCapability(capability, false);
  },

  glViewport__deps: ['$fixedGl'],
  glViewport: function(x, y, width, height) {
    fixedGl.viewport = [x, y, width, height];
    GLctx.viewport(x, y, width, height);
  },

  glClearColor__deps: ['$fixedGl'],
  glClearColor: function(r, g, b, a) {
    fixedGl.clearColour = [r, g, b, a];
    GLctx.clearColor(r, g, b, a);
  },

  glClear__deps: ['$fixedGl'],
  glClear: function(mask) {
    GLctx.clear(mask);
    var watcher = Module['frameWatcher'];
    if (watcher) {
      watcher['cleared']({'mask': mask, 'colour': fixedGl.clearColour.slice()});
    }
  },

  glBindTexture__deps: ['$fixedGl'],
  glBindTexture: function(target, name) {
    fixedGl.bound = name;
    GLctx.bindTexture(target, GL.textures[name]);
  },

  glTexParameteri__deps: ['$fixedGl'],
  glTexParameteri: function(target, parameter, value) {
    var info = fixedGl.textures[fixedGl.bound];
    if (info) info.parameters[parameter] = value;
    GLctx.texParameteri(target, parameter, value);
  },

  // As emscripten's own, and a watched run keeps level 0 of each image for
  // its watcher, with the name of the file that the loader has just read it
  // from (files.js knows it). The programs upload unsigned bytes, RGB or
  // RGBA, unpacked with an alignment of 1: rows without padding.
  glTexImage2D__deps: ['$fixedGl', '$workingFolder', '$emscriptenWebGLGetTexPixelData'],
  glTexImage2D: function(target, level, internalFormat, width, height, border, format, type,
                         pixels) {
    var data = pixels ?
      emscriptenWebGLGetTexPixelData(type, format, width, height, pixels, internalFormat) : null;
    GLctx.texImage2D(target, level, internalFormat, width, height, border, format, type, data);
    if (Module['frameWatcher'] && level === 0) {
      fixedGl.textures[fixedGl.bound] = {
        file: workingFolder.lastOpened,
        width: width,
        height: height,
        channels: format === 0x1908 /* GL_RGBA */ ? 4 : 3,
        texels: data && new Uint8Array(data),
        // GL's defaults, until the program sets its own.
        parameters: {0x2801: 0x2702, 0x2800: 0x2601, 0x2802: 0x2901, 0x2803: 0x2901},
      };
    }
  },

  glBlendFunc__deps: ['$fixedGl'],
  glBlendFunc: function(source, destination) {
    fixedGl.blendFactors = [source, destination];
    GLctx.blendFunc(source, destination);
  },

  glColor4f__deps: ['$fixedGl'],
  glColor4f: function(r, g, b, a) {
    fixedGl.colour = [r, g, b, a];
  },

  glTexCoord2f__deps: ['$fixedGl'],
  glTexCoord2f: function(s, t) {
    fixedGl.texCoord = [s, t];
  },

  glVertex2f__deps: ['$fixedGl'],
  glVertex2f: function(x, y) {
    fixedGl.vertex(x, y, 0);
  },

  glVertex3f__deps: ['$fixedGl'],
  glVertex3f: function(x, y, z) {
    fixedGl.vertex(x, y, z);
  },

  glBegin__deps: ['$fixedGl'],
  glBegin: function(mode) {
    if (mode !== fixedGl.kQuads) {
      GL.recordError(0x500 /* GL_INVALID_ENUM: the programs draw quads alone */);
      return;
    }
    fixedGl.primitive = [];
  },

  glEnd__deps: ['$fixedGl'],
  glEnd: function() {
    var vertices = fixedGl.primitive;
    fixedGl.primitive = null;
    if (vertices) fixedGl.draw(vertices);
  },
};

mergeInto(LibraryManager.library, LibraryFixedFunctionGl);
