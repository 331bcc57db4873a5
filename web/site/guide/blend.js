// GL's blending, as the guide works it out by hand: each pass's new colour
// is source × its factor + destination × its factor, channel by channel in
// 0 to 1, kept to 0 to 1, then kept by the frame as one of 256 steps.
import { kBlendFactors, nameOf } from './gl-names.js';

// Each factor's four channels from the source s and the destination d, RGBA in 0 to 1.
const kFactors = new Map([
  [0x0000, () => [0, 0, 0, 0]],
  [0x0001, () => [1, 1, 1, 1]],
  [0x0300, (s) => s],
  [0x0301, (s) => s.map((c) => 1 - c)],
  [0x0306, (s, d) => d],
  [0x0307, (s, d) => d.map((c) => 1 - c)],
  [0x0302, (s) => [s[3], s[3], s[3], s[3]]],
  [0x0303, (s) => Array(4).fill(1 - s[3])],
  [0x0304, (s, d) => [d[3], d[3], d[3], d[3]]],
  [0x0305, (s, d) => Array(4).fill(1 - d[3])],
]);

export const factorName = (value) => nameOf(kBlendFactors, value);
export const usesAlpha = (value) => factorName(value).includes('ALPHA');
export const toByte = (value) => Math.round(Math.min(1, Math.max(0, value)) * 255);
export const unit = (bytes) => bytes.map((byte) => byte / 255);

// One pass: source and destination RGBA from 0 to 255 (the source may be
// unrounded), and glBlendFunc's [source, destination] factors.
export function blend(source, destination, [sourceFactor, destinationFactor]) {
  const s = unit(source);
  const d = unit(destination);
  const sf = kFactors.get(sourceFactor)(s, d);
  const df = kFactors.get(destinationFactor)(s, d);
  const sum = s.map((c, i) => c * sf[i] + d[i] * df[i]);
  return { s, d, sf, df, sum, bytes: sum.map(toByte) };
}
