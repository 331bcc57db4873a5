// Any picture that the browser can decode (a phone's photo, a PNG, a WebP...)
// made into a file that the viewer's loader takes: turned upright by its EXIF
// orientation, its centre square cut out and scaled with the browser's best
// filtering to the largest power of two from 2 to 512 that its shorter side
// allows, and written as an uncompressed TGA, bottom row first: 24 bits a
// pixel, or 32 where the picture has any transparency. All of it happens in
// this tab; the file goes nowhere.
const kHeaderSize = 18;
const kLargestSide = 512;

export async function pictureToTga(file) {
  let upright;
  try {
    upright = await createImageBitmap(file, { imageOrientation: 'from-image' });
  } catch {
    throw new Error('this browser cannot read it as a picture');
  }
  const shorter = Math.min(upright.width, upright.height);
  if (shorter < 2) {
    upright.close();
    throw new Error('it is smaller than 2 x 2 pixels');
  }
  const side = Math.min(kLargestSide, 2 ** Math.floor(Math.log2(shorter)));
  const square = await createImageBitmap(upright,
    (upright.width - shorter) >> 1, (upright.height - shorter) >> 1, shorter, shorter,
    { resizeWidth: side, resizeHeight: side, resizeQuality: 'high' });
  upright.close();
  const canvas = new OffscreenCanvas(side, side);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(square, 0, 0);
  square.close();
  return encodeTga(context.getImageData(0, 0, side, side).data, side);
}

// RGBA rows, top row first, as an uncompressed true-colour TGA file.
function encodeTga(rgba, side) {
  let opaque = true;
  for (let i = 3; i < rgba.length && opaque; i += 4) {
    opaque = rgba[i] === 255;
  }
  const depth = opaque ? 3 : 4;
  const tga = new Uint8Array(kHeaderSize + side * side * depth);
  tga[2] = 2;  // uncompressed true colour
  tga[12] = side & 0xff;
  tga[13] = side >> 8;
  tga[14] = side & 0xff;
  tga[15] = side >> 8;
  tga[16] = depth * 8;
  tga[17] = opaque ? 0 : 8;  // alpha bits; the first row is the bottom one
  let out = kHeaderSize;
  for (let row = side - 1; row >= 0; --row) {
    for (let i = row * side * 4, end = i + side * 4; i < end; i += 4) {
      tga[out++] = rgba[i + 2];
      tga[out++] = rgba[i + 1];
      tga[out++] = rgba[i];
      if (!opaque) {
        tga[out++] = rgba[i + 3];
      }
    }
  }
  return tga;
}
