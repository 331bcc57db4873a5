// The program's working folder in the browser: the images that the page hands
// it (Module.files, a Map of name to bytes), for reading. The loader's stdio
// asks for these few calls alone; emscripten's whole file system would be a
// third of the glue that a phone downloads and compiles. Standard output and
// error stay emscripten's, line by line to the page's print and printErr.

var LibraryWorkingFolder = {
  $workingFolder: {
    open: {},  // descriptor to { bytes, position }
    nextDescriptor: 3,
    lastOpened: null,  // the name of the image that the loader read last (gl.js asks)

    // "Wall.tga", "./Wall.tga" and "/Wall.tga" are the same file.
    nameOf: function(path) {
      return UTF8ToString(path).replace(/^(\.?\/)+/, '');
    },

    bytesAt: function(path) {
      var files = Module['files'];
      return (files && files.get(workingFolder.nameOf(path))) || null;
    },
  },

  __syscall_stat64: function(path, buf) {
    var bytes = workingFolder.bytesAt(path);
    if (bytes === null) {
      return -{{{ cDefine('ENOENT') }}};
    }
    HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, cDefine('S_IFREG') + ' | 0x124', 'i32') }}};  // r--r--r--
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'bytes.length', 'i64') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
    return 0;
  },

  __syscall_open: function(path, flags, varargs) {
    var bytes = workingFolder.bytesAt(path);
    if (bytes === null) {
      return -{{{ cDefine('ENOENT') }}};
    }
    if ((flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}}) {
      return -{{{ cDefine('EROFS') }}};
    }
    workingFolder.lastOpened = workingFolder.nameOf(path);
    var descriptor = workingFolder.nextDescriptor++;
    workingFolder.open[descriptor] = { bytes: bytes, position: 0 };
    return descriptor;
  },

  fd_read: function(fd, iov, iovcnt, pnum) {
    var file = workingFolder.open[fd];
    if (!file) {
      return {{{ cDefine('EBADF') }}};
    }
    var total = 0;
    for (var i = 0; i < iovcnt; ++i, iov += {{{ C_STRUCTS.iovec.__size__ }}}) {
      var base = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_base, 'i32') }}};
      var length = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_len, 'i32') }}} >>> 0;
      var chunk = file.bytes.subarray(file.position, file.position + length);
      HEAPU8.set(chunk, base);
      file.position += chunk.length;
      total += chunk.length;
      if (chunk.length < length) {
        break;
      }
    }
    {{{ makeSetValue('pnum', 0, 'total', 'i32') }}};
    return 0;
  },

  fd_seek: function(fd, {{{ defineI64Param('offset') }}}, whence, newOffset) {
    var offset;
    {{{ receiveI64ParamAsDouble('offset') }}}
    var file = workingFolder.open[fd];
    if (!file) {
      return {{{ cDefine('EBADF') }}};
    }
    var from = [0, file.position, file.bytes.length][whence];
    var position = from + offset;
    if (from === undefined || !(position >= 0)) {
      return {{{ cDefine('EINVAL') }}};
    }
    file.position = position;
    {{{ makeSetValue('newOffset', '0', 'position', 'i64') }}};
    return 0;
  },

  fd_close: function(fd) {
    if (!workingFolder.open[fd]) {
      return {{{ cDefine('EBADF') }}};
    }
    delete workingFolder.open[fd];
    return 0;
  },
};

autoAddDeps(LibraryWorkingFolder, '$workingFolder');
mergeInto(LibraryManager.library, LibraryWorkingFolder);
