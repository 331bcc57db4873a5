// Serves a folder as a common static host does: gzip for text, scripts,
// styles and WebAssembly when the browser accepts it, every other file as it
// is, Last-Modified with conditional requests, HEAD, and index.html for a
// folder; with `cleanAddresses`, as hosts that hide the .html of a page do,
// /page.html is redirected to /page, which serves page.html. `make web`, the
// Lighthouse audit and the first-picture benchmark put the site behind it.
// Node's own modules only.
//
// usage: node host.mjs FOLDER [PORT]   (0 or none: any free port; prints the address)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png', '.webp': 'image/webp', '.tga': 'image/x-tga', '.gz': 'application/gzip',
};
const compressible = new Set(['.html', '.js', '.css', '.json', '.webmanifest', '.wasm', '.svg',
  '.txt']);

export class StaticHost {
  constructor(folder, { cleanAddresses = false } = {}) {
    this.folder = path.resolve(folder);
    this.cleanAddresses = cleanAddresses;
    this.gzipped = new Map();  // path -> { mtimeMs, bytes }
    this.requests = [];  // "GET /index.html", in the order they came
    this.server = http.createServer((request, response) => this.serve(request, response));
  }

  async listen(port = 0) {
    await new Promise((resolve) => this.server.listen(port, '127.0.0.1', resolve));
    return this;
  }

  url(page = '') {
    return `http://127.0.0.1:${this.server.address().port}/${page}`;
  }

  async close() {
    const closed = new Promise((resolve) => this.server.close(resolve));
    this.server.closeAllConnections();  // browsers keep connections alive
    await closed;
  }

  // The file that a request names, never outside the folder.
  resolve(request) {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      return null;
    }
    const file = path.join(this.folder, path.normalize(name));
    if (file !== this.folder && !file.startsWith(this.folder + path.sep)) {
      return null;
    }
    if (name.endsWith('/')) {
      return path.join(file, 'index.html');
    }
    const isFile = (candidate) => fs.statSync(candidate, { throwIfNoEntry: false })?.isFile();
    return this.cleanAddresses && !isFile(file) && isFile(`${file}.html`) ? `${file}.html` : file;
  }

  // Where a clean-address host sends a request for a page by its file's
  // name: /page.html to /page, /index.html to /; null for any other request.
  cleanAddress(request) {
    const { pathname, search } = new URL(request.url, 'http://host');
    if (!this.cleanAddresses || !pathname.endsWith('.html')) {
      return null;
    }
    return pathname.replace(/(^|\/)index\.html$/, '$1').replace(/\.html$/, '') + search;
  }

  serve(request, response) {
    this.requests.push(`${request.method} ${new URL(request.url, 'http://host').pathname}`);
    const clean = this.cleanAddress(request);
    if (clean !== null) {
      response.writeHead(301, { Location: clean }).end();
      return;
    }
    const file = this.resolve(request);
    let stat = null;
    try {
      stat = file && fs.statSync(file);
    } catch {
      // answered below
    }
    if (!stat?.isFile() || !['GET', 'HEAD'].includes(request.method)) {
      response.writeHead(stat ? 405 : 404).end();
      return;
    }
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, { 'Last-Modified': modified.toUTCString() }).end();
      return;
    }
    const extension = path.extname(file);
    const headers = {
      'Content-Type': contentTypes[extension] ?? 'application/octet-stream',
      'Last-Modified': modified.toUTCString(),
    };
    let body = fs.readFileSync(file);
    if (compressible.has(extension)) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        body = this.gzip(file, stat, body);
        headers['Content-Encoding'] = 'gzip';
      }
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  }

  gzip(file, stat, bytes) {
    const kept = this.gzipped.get(file);
    if (kept?.mtimeMs === stat.mtimeMs) {
      return kept.bytes;
    }
    const gzipped = zlib.gzipSync(bytes, { level: 6 });
    this.gzipped.set(file, { mtimeMs: stat.mtimeMs, bytes: gzipped });
    return gzipped;
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = '0'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node host.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const host = await new StaticHost(folder).listen(Number(port));
  console.log(`Serving ${folder} at ${host.url()} (Ctrl-C stops)`);
}
