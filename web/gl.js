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
// does, to show the overlay pass by pass): it hears of each primitive just
// before it is drawn, drawing(primitive), and just after, drawn(primitive),
// in both with the GL state of that moment, and may draw the primitive again
// (primitive.drawAgain(colour), in its own colour or another) where it likes.
// The primitive says whether it is blended and with which factors, as the
// program set them: asking WebGL would cost a round trip to the GPU.

var LibraryFixedFunctionGl = {
  $fixedGl__deps: ['$GL'],
  // The page's context is there before the program starts: the GPU compiles
  // while the WebAssembly starts and main reads its images.
  $fixedGl__postset: 'fixedGl.compile(Module["preinitializedWebGLContext"]);',
  $fixedGl: {
    kModelview: 0x1700,
    kProjection: 0x1701,
    kQuads: 0x0007,
    kTexture2d: 0x0DE1,
    kBlend: 0x0BE2,
    kFloatsPerVertex: 9,  // x, y, z, s, t, r, g, b, a

    stacks: null,  // per matrix mode, each matrix a Float32Array, as GL keeps them
    mode: 0x1700,
    texturing: false,
    blending: false,
    blendFactors: [1, 0],  // GL_ONE, GL_ZERO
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
        fixedGl.drawTriangles(triangles);
        return;
      }
      var primitive = {
        'colour': Array.prototype.slice.call(triangles, 5, 9),
        'blending': fixedGl.blending,
        'blendFactors': fixedGl.blendFactors.slice(),
        'drawAgain': function(colour) {
          fixedGl.drawTriangles(colour ? fixedGl.recoloured(triangles, colour) : triangles);
        },
      };
      watcher['drawing'](primitive);
      fixedGl.drawTriangles(triangles);
      watcher['drawn'](primitive);
    },

    recoloured: function(triangles, colour) {
      var result = new Float32Array(triangles);
      for (var at = 5; at < result.length; at += fixedGl.kFloatsPerVertex) {
        result.set(colour, at);
      }
      return result;
    },

    drawTriangles: function(triangles) {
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
      var projection = fixedGl.stacks[fixedGl.kProjection];
      var modelview = fixedGl.stacks[fixedGl.kModelview];
      GLctx.uniformMatrix4fv(drawing.matrix, false, fixedGl.product(
        projection[projection.length - 1], modelview[modelview.length - 1]));
      GLctx.uniform1i(drawing.textured, fixedGl.texturing ? 1 : 0);
      GLctx.uniform1i(drawing.sampler, 0);
      GLctx.drawArrays(GLctx.TRIANGLES, 0, triangles.length / fixedGl.kFloatsPerVertex);
    },

    // GL_TEXTURE_2D is the shader's; every other switch is WebGL's own.
    setCapability: function(capability, on) {
      if (capability === fixedGl.kBlend) {
        fixedGl.blending = on;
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
