// GLUT as the desktop programs expect it, where the browser's GLUT library
// differs: the window's first size, full screen, the default reshape, the
// default texture object, the window id, and callbacks that may end the
// program. Linked with --js-library; each function here replaces the library's
// own of the same name.
//
// The window's size is the program's view of it: GLUT's first 300 x 300 until
// the main loop fills the screen, then the screen's. The screen is the tab,
// or a fixed size that the page gives (Module.screen, { width, height }: the
// guide's live room). The canvas's drawing buffer has the screen's size from
// the start (the page makes it so): making a WebGL drawing buffer again, for
// a size that is shown for no frame, costs a phone a tenth of a second.
//
// The page decides which key events are the program's (Module.isProgramKey):
// not those typed on its own buttons, and on the guide only those in the room.
// It may ask for a redraw (Module.redisplay), as a window system does, and
// hear of each finished frame (Module.frameWatcher.frameDone, with gl.js).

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
    width: 0,
    height: 0,
    windowId: 0,
    fillsTab: false,
    loopRunning: false,

    routeEventsThroughCallUserCallback: function() {
      // Named one by one, not by string, so that the closure compiler's
      // renaming reaches them.
      GLUT.onKeydown = webGlut.throughCallUserCallback(webGlut.programKeysOnly(GLUT.onKeydown));
      GLUT.onKeyup = webGlut.throughCallUserCallback(webGlut.programKeysOnly(GLUT.onKeyup));
      GLUT.onMousemove = webGlut.throughCallUserCallback(GLUT.onMousemove);
      GLUT.onMouseButtonDown = webGlut.throughCallUserCallback(GLUT.onMouseButtonDown);
      GLUT.onMouseButtonUp = webGlut.throughCallUserCallback(GLUT.onMouseButtonUp);
      GLUT.onMouseWheel = webGlut.throughCallUserCallback(GLUT.onMouseWheel);
      // Lets the page end this run quietly, to start another one.
      Module['stop'] = webGlut.stop;
      Module['redisplay'] = function() {
        callUserCallback(_glutPostRedisplay);
      };
    },

    programKeysOnly: function(handler) {
      return function(event) {
        var isProgramKey = Module['isProgramKey'];
        if (!isProgramKey || isProgramKey(event)) {
          handler(event);
        }
      };
    },

    throughCallUserCallback: function(handler) {
      return function(event) {
        callUserCallback(function() { handler(event); });
      };
    },

    // Full screen in a page is the whole tab, at the screen's real pixels,
    // or the screen that the page gives.
    fillTab: function() {
      var screen = Module['screen'];
      if (screen) {
        webGlut.resizeWindow(screen['width'], screen['height']);
        return;
      }
      var canvas = Module['canvas'];
      var ratio = window.devicePixelRatio || 1;
      canvas.style.width = window.innerWidth + 'px';
      canvas.style.height = window.innerHeight + 'px';
      webGlut.resizeWindow(Math.round(window.innerWidth * ratio),
                           Math.round(window.innerHeight * ratio));
    },

    resizeWindow: function(width, height) {
      var canvas = Module['canvas'];
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (webGlut.width === width && webGlut.height === height) return;
      webGlut.width = width;
      webGlut.height = height;
      webGlut.reshape(width, height);
    },

    // GLUT's default reshape keeps the viewport equal to the whole window:
    // its drawing buffer, which a browser may keep smaller than asked.
    reshape: function(width, height) {
      if (GLUT.reshapeFunc) {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      } else {
        _glViewport(0, 0, GLctx.drawingBufferWidth, GLctx.drawingBufferHeight);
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

    // The page may make the context early, while the program downloads, from
    // what it knows of the program's display mode; if that ever disagrees
    // with the display mode itself, the page is wrong, and says so loudly.
    checkPreparedContext: function(requested) {
      var prepared = Module['preinitializedWebGLContext'];
      if (!prepared || prepared.isContextLost()) return;
      var made = prepared.getContextAttributes();
      ['alpha', 'depth', 'stencil', 'antialias'].forEach(function(buffer) {
        if (made[buffer] !== requested[buffer]) {
          throw new Error('the page made a GL context with ' + buffer + ' ' + made[buffer] +
                          ', the program asks for ' + requested[buffer]);
        }
      });
    },

    stop: function() {
      if (runtimeExited || ABORT) return;
      webGlut.releaseWindow();
      exitRuntime();  // GLUT's own exit handlers remove its event listeners
      ABORT = true;
    },
  },

  // The window as the program knows it: what the programs ask of glutGet.
  glutGet__deps: ['$webGlut', '$GLUT'],
  glutGet: function(type) {
    switch (type) {
      case 100: /* GLUT_WINDOW_X */
      case 101: /* GLUT_WINDOW_Y */
        return 0;
      case 102: /* GLUT_WINDOW_WIDTH */
        return webGlut.width;
      case 103: /* GLUT_WINDOW_HEIGHT */
        return webGlut.height;
      case 502: /* GLUT_INIT_WINDOW_WIDTH */
        return GLUT.initWindowWidth;
      case 503: /* GLUT_INIT_WINDOW_HEIGHT */
        return GLUT.initWindowHeight;
      default:
        throw 'glutGet(' + type + ') not implemented yet';
    }
  },

  glutGetWindow__deps: ['$webGlut'],
  glutGetWindow: function() {
    return webGlut.windowId;
  },

  glutCreateWindow__deps: ['$webGlut', '$Browser', '$GL'],
  glutCreateWindow: function(name) {
    var canvas = Module['canvas'];
    webGlut.width = webGlut.initialWidth;
    webGlut.height = webGlut.initialHeight;
    var contextAttributes = {
      antialias: ((GLUT.initDisplayMode & 0x0080 /*GLUT_MULTISAMPLE*/) != 0),
      depth: ((GLUT.initDisplayMode & 0x0010 /*GLUT_DEPTH*/) != 0),
      stencil: ((GLUT.initDisplayMode & 0x0020 /*GLUT_STENCIL*/) != 0),
      alpha: ((GLUT.initDisplayMode & 0x0008 /*GLUT_ALPHA*/) != 0)
    };
    webGlut.checkPreparedContext(contextAttributes);
    Module.ctx = Browser.createContext(canvas, true, true, contextAttributes);
    if (!Module.ctx) return 0;
    // GL draws from texture object 0 until a program binds another; WebGL has
    // no such object, so a real one stands behind the name 0.
    GL.textures[0] = GLctx.createTexture();
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[0]);
    // A window that fills the tab is the tab; one on a page's screen of its
    // own (the guide's) leaves the page its title.
    if (!Module['screen']) document.title = UTF8ToString(name);
    webGlut.windowId = 1;
    return webGlut.windowId;
  },

  // Asking the browser for real full screen needs a user gesture; the tab is
  // filled instead, once the event loop starts, as a window manager would.
  glutFullScreen__deps: ['$webGlut'],
  glutFullScreen: function() {
    webGlut.fillsTab = true;
  },

  glutMainLoop__deps: ['$webGlut', '$runtimeKeepalivePush', '$callUserCallback',
                       'glutPostRedisplay'],
  glutMainLoop: function() {
    webGlut.loopRunning = true;
    {{{ runtimeKeepalivePush() }}}
    if (webGlut.fillsTab) {
      window.addEventListener('resize', webGlut.onResize);
      // In a task of its own, after init's, and before the first frame.
      setTimeout(function() {
        if (!webGlut.loopRunning) return;
        callUserCallback(function() {
          webGlut.fillTab();
          _glutPostRedisplay();
        });
      });
    } else {
      webGlut.resizeWindow(webGlut.width, webGlut.height);
      _glutPostRedisplay();
    }
    throw 'unwind';
  },

  // The browser shows the frame once the task ends; a page that watches the
  // frame being built hears that it is finished.
  glutSwapBuffers: function() {
    var watcher = Module['frameWatcher'];
    if (watcher) watcher['frameDone']();
  },

  glutDestroyWindow__deps: ['$webGlut', '$Browser'],
  glutDestroyWindow: function(name) {
    Module.ctx = Browser.destroyContext(Module['canvas'], true, true);
    webGlut.releaseWindow();
    return 1;
  },
};

mergeInto(LibraryManager.library, LibraryWebGlut);
