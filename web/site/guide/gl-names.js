// GL's names for the values that the guide shows, as a program writes them.
export const kBlendFactors = new Map([
  [0x0000, 'GL_ZERO'], [0x0001, 'GL_ONE'],
  [0x0300, 'GL_SRC_COLOR'], [0x0301, 'GL_ONE_MINUS_SRC_COLOR'],
  [0x0306, 'GL_DST_COLOR'], [0x0307, 'GL_ONE_MINUS_DST_COLOR'],
  [0x0302, 'GL_SRC_ALPHA'], [0x0303, 'GL_ONE_MINUS_SRC_ALPHA'],
  [0x0304, 'GL_DST_ALPHA'], [0x0305, 'GL_ONE_MINUS_DST_ALPHA'],
]);

export const kTextureFilters = new Map([
  [0x2600, 'GL_NEAREST'], [0x2601, 'GL_LINEAR'],
  [0x2700, 'GL_NEAREST_MIPMAP_NEAREST'], [0x2701, 'GL_LINEAR_MIPMAP_NEAREST'],
  [0x2702, 'GL_NEAREST_MIPMAP_LINEAR'], [0x2703, 'GL_LINEAR_MIPMAP_LINEAR'],
]);

export const kWrapModes = new Map([
  [0x2901, 'GL_REPEAT'], [0x812F, 'GL_CLAMP_TO_EDGE'], [0x8370, 'GL_MIRRORED_REPEAT'],
]);

export const nameOf = (names, value) => names.get(value) ?? `0x${value.toString(16)}`;
export const valueOf = (names, name) => [...names].find(([, n]) => n === name)?.[0];
