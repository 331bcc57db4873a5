// GLUT as the desktop programs expect it, where the browser's GLUT library
// differs: the window's first size, full screen, the default reshape, the
// default texture object, the window id, and callbacks that may end the
// program. Linked with --js-library; each function here replaces the library's
// own of the same name.

var LibraryWebGlut = {
  $webGlut__deps: ['$GLUT', '$callUserCallback', '$runtimeKeepalivePop', 'glViewport',
                   'glutPostRedisplay'],
  // Key and mouse callbacks may call exit(); only callUserCallback turns the
  // runtime's exit into a clean end instead of an uncaught exception.
  $webGlut__postset: 'webGlut.routeEventsThroughCallUserCallback();',
  $webGlut: {
    // freeglut's first window size, which init() reads for its aspect ratio.
    initialWidth: 300,
    initialHeight: 300,
    windowId: 0,
    fillsTab: false,
    loopRunning: false,

    routeEventsThroughCallUserCallback: function() {
      ['onKeydown', 'onKeyup', 'onMousemove', 'onMouseButtonDown', 'onMouseButtonUp',
       'onMouseWheel'].forEach(function(name) {
        var handler = GLUT[name];
        GLUT[name] = function(event) {
          callUserCallback(function() { handler(event); });
        };
      });
      // Lets the page end this run quietly, to start another one.
      Module['stop'] = webGlut.stop;
    },

    // Full screen in a page is the whole tab, at the screen's real pixels.
    fillTab: function() {
      var canvas = Module['canvas'];
      var ratio = window.devicePixelRatio || 1;
      canvas.style.width = window.innerWidth + 'px';
      canvas.style.height = window.innerHeight + 'px';
      var width = Math.round(window.innerWidth * ratio);
      var height = Math.round(window.innerHeight * ratio);
      if (canvas.width === width && canvas.height === height) return;
      canvas.width = width;
      canvas.height = height;
      webGlut.reshape(width, height);
    },

    // GLUT's default reshape keeps the viewport equal to the whole window.
    reshape: function(width, height) {
      if (GLUT.reshapeFunc) {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      } else {
        _glViewport(0, 0, width, height);
      }
      _glutPostRedisplay();
    },

    onResize: function() {
      callUserCallback(webGlut.fillTab);
    },

    // The open window keeps the program running between events, as the
    // desktop's event loop does; destroying it lets the program end.
    releaseWindow: function() {
      window.removeEventListener('resize', webGlut.onResize);
      webGlut.windowId = 0;
      if (webGlut.loopRunning) {
        webGlut.loopRunning = false;
        {{{ runtimeKeepalivePop() }}}
      }
    },

    stop: function() {
      if (runtimeExited || ABORT) return;
      webGlut.releaseWindow();
      exitRuntime();  // GLUT's own exit handlers remove its event listeners
      ABORT = true;
    },
  },

  glutGetWindow__deps: ['$webGlut'],
  glutGetWindow: function() {
    return webGlut.windowId;
  },

  glutCreateWindow__deps: ['$webGlut', '$Browser', '$GL'],
  glutCreateWindow: function(name) {
    var canvas = Module['canvas'];
    canvas.width = webGlut.initialWidth;
    canvas.height = webGlut.initialHeight;
    var contextAttributes = {
      antialias: ((GLUT.initDisplayMode & 0x0080 /*GLUT_MULTISAMPLE*/) != 0),
      depth: ((GLUT.initDisplayMode & 0x0010 /*GLUT_DEPTH*/) != 0),
      stencil: ((GLUT.initDisplayMode & 0x0020 /*GLUT_STENCIL*/) != 0),
      alpha: ((GLUT.initDisplayMode & 0x0008 /*GLUT_ALPHA*/) != 0)
    };
    Module.ctx = Browser.createContext(canvas, true, true, contextAttributes);
    if (!Module.ctx) return 0;
    // GL draws from texture object 0 until a program binds another; WebGL has
    // no such object, so a real one stands behind the name 0.
    GL.textures[0] = GLctx.createTexture();
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[0]);
    document.title = UTF8ToString(name);
    webGlut.windowId = 1;
    return webGlut.windowId;
  },

  // Asking the browser for real full screen needs a user gesture; the tab is
  // filled instead, once the event loop starts, as a window manager would.
  glutFullScreen__deps: ['$webGlut'],
  glutFullScreen: function() {
    webGlut.fillsTab = true;
  },

  glutMainLoop__deps: ['$webGlut', '$runtimeKeepalivePush', 'glutPostRedisplay'],
  glutMainLoop: function() {
    webGlut.loopRunning = true;
    {{{ runtimeKeepalivePush() }}}
    if (webGlut.fillsTab) {
      window.addEventListener('resize', webGlut.onResize);
      webGlut.fillTab();
    }
    _glutPostRedisplay();
    throw 'unwind';
  },

  glutDestroyWindow__deps: ['$webGlut', '$Browser'],
  glutDestroyWindow: function(name) {
    Module.ctx = Browser.destroyContext(Module['canvas'], true, true);
    webGlut.releaseWindow();
    return 1;
  },
};

mergeInto(LibraryManager.library, LibraryWebGlut);
