// usage: node make-page.mjs GUIDE PAGE FRAGMENTS PICTURES OUT
// Makes the site's page of the guide from its one text (GUIDE, the
// repository's docs/how-it-works.md), rendered by markdown-it into PAGE (the
// page around it, with a <!-- guide --> where the text goes):
//   - each picture as the site serves it, a WebP of the same name beside the
//     page, loaded lazily, with its size from PICTURES (the guide's PNGs), so
//     that the text does not move as pictures arrive;
//   - the live parts where the text marks them, with <!-- live: NAME -->:
//     FRAGMENTS/NAME.html in the comment's place, or, where a table
//     follows the comment, right after that table, which is marked as the
//     live one (class "live-NAME"), the two in a box of their own (class
//     "live-area");
//   - tables of pictures marked (class "pictures"), so that a phone can lay
//     them out in one column;
//   - each chapter (from a ## heading to the next) in a section of its own
//     (class "chapter"), and what PAGE marks with <!-- before the first
//     chapter --> … <!-- end --> moved there.
import fs from 'node:fs';
import path from 'node:path';
import MarkdownIt from 'markdown-it';

const [guide, pageTemplate, fragments, pictures, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node make-page.mjs GUIDE PAGE FRAGMENTS PICTURES OUT');
  process.exit(2);
}

const markdown = new MarkdownIt({ html: true });
const liveMarker = /^<!--\s*live:\s*([a-z-]+)\s*-->\s*$/;

// A PNG's width and height, from its header.
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

function fragment(name) {
  return fs.readFileSync(path.join(fragments, `${name}.html`), 'utf8');
}

function addClass(token, name) {
  const classes = token.attrGet('class');
  token.attrSet('class', classes ? `${classes} ${name}` : name);
}

markdown.core.ruler.push('live_parts', (state) => {
  const tokens = state.tokens;
  for (let i = 0; i < tokens.length; ++i) {
    const marker = tokens[i].type === 'html_block' && tokens[i].content.match(liveMarker);
    if (!marker) {
      continue;
    }
    const name = marker[1];
    const html = new state.Token('html_block', '', 0);
    html.content = fragment(name);
    if (tokens[i + 1]?.type !== 'table_open') {
      tokens.splice(i, 1, html);
      continue;
    }
    // The table and its live part in one box, which a wide screen lays out
    // side by side.
    addClass(tokens[i + 1], `live-${name}`);
    const close = tokens.findIndex((token, at) => at > i && token.type === 'table_close');
    const end = new state.Token('html_block', '', 0);
    end.content = '</div>\n';
    tokens.splice(close + 1, 0, html, end);
    const start = new state.Token('html_block', '', 0);
    start.content = `<div class="live-area live-${name}-area">\n`;
    tokens.splice(i, 1, start);
  }
});

markdown.core.ruler.push('picture_tables', (state) => {
  const tokens = state.tokens;
  for (let i = 0; i < tokens.length; ++i) {
    if (tokens[i].type !== 'table_open') {
      continue;
    }
    const close = tokens.findIndex((token, at) => at > i && token.type === 'table_close');
    const hasPicture = tokens.slice(i, close).some((token) =>
      token.type === 'inline' && token.children.some((child) => child.type === 'image'));
    if (hasPicture) {
      addClass(tokens[i], 'pictures');
    }
  }
});

const renderImage = markdown.renderer.rules.image;
markdown.renderer.rules.image = (tokens, index, options, env, self) => {
  const token = tokens[index];
  const source = token.attrGet('src');
  const { width, height } = pngSize(path.join(pictures, path.basename(source)));
  token.attrSet('src', source.replace(/\.png$/, '.webp'));
  token.attrSet('width', String(width));
  token.attrSet('height', String(height));
  token.attrSet('loading', 'lazy');
  token.attrSet('decoding', 'async');
  return renderImage(tokens, index, options, env, self);
};

const beforeFirstChapter = /<!-- before the first chapter -->\n([^]*?)<!-- end -->\n/;
let page = fs.readFileSync(pageTemplate, 'utf8');
const early = page.match(beforeFirstChapter)?.[1] ?? '';
page = page.replace(beforeFirstChapter, '');

markdown.core.ruler.push('chapters', (state) => {
  const tokens = state.tokens;
  let open = false;
  for (let i = 0; i < tokens.length; ++i) {
    if (tokens[i].type !== 'heading_open' || tokens[i].tag !== 'h2') {
      continue;
    }
    const start = new state.Token('html_block', '', 0);
    start.content = `${open ? '</section>\n' : early}<section class="chapter">\n`;
    tokens.splice(i, 0, start);
    ++i;
    open = true;
  }
  if (open) {
    const end = new state.Token('html_block', '', 0);
    end.content = '</section>\n';
    tokens.push(end);
  }
});

const text = markdown.render(fs.readFileSync(guide, 'utf8'));
if (!page.includes('<!-- guide -->') || !text.includes('<section class="chapter">')) {
  console.error(`${pageTemplate}: no <!-- guide --> to put the text in, or no chapter in it`);
  process.exit(1);
}
fs.writeFileSync(out, page.replace('<!-- guide -->', () => text));
