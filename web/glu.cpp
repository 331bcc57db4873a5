// The three GLU functions that the programs use, written on top of the
// browser's GL (gl.js and WebGL).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Legacy GL accepts a component count as the internal format; WebGL 1 wants
// the internal format to equal the pixel format.
GLenum baseFormat(GLint internalFormat) {
    switch (internalFormat) {
        case 3:
        case GL_RGB:
            return GL_RGB;
        case 4:
        case GL_RGBA:
            return GL_RGBA;
        default:
            return GL_NONE;
    }
}

// Asked for three components from four, GL keeps colour and drops alpha.
std::vector<unsigned char> withoutAlpha(const unsigned char* rgba, std::size_t pixelCount) {
    std::vector<unsigned char> rgb(pixelCount * 3);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    return rgb;
}

struct Vector {
    GLdouble x, y, z;
};

Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector normalised(const Vector& v) {
    const GLdouble length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length == 0 ? v : Vector{v.x / length, v.y / length, v.z / length};
}

}  // namespace

extern "C" {

// Takes the images that the programs hand it: unsigned bytes, RGB or RGBA,
// sides that are powers of two. Level 0 is the image; GL halves it down to
// 1 x 1 for the other levels.
GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    const GLenum textureFormat = baseFormat(internalFormat);
    if (textureFormat == GL_NONE || baseFormat(static_cast<GLint>(format)) == GL_NONE ||
        type != GL_UNSIGNED_BYTE) {
        return GLU_INVALID_ENUM;
    }
    if (width < 1 || height < 1) {
        return GLU_INVALID_VALUE;
    }
    const auto* pixels = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> converted;
    if (textureFormat == GL_RGB && format == GL_RGBA) {
        converted = withoutAlpha(pixels, static_cast<std::size_t>(width) * height);
        pixels = converted.data();
        format = GL_RGB;
    }
    // An RGB image in an RGBA texture reads back alpha 1 either way.
    glTexImage2D(target, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    glGenerateMipmap(target);
    return 0;
}

// A perspective projection: `fovy` degrees from the bottom to the top of the
// view, width over height `aspect`, clipped at `zNear` and `zFar`.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const GLdouble radians = fovy / 2 * 3.14159265358979323846 / 180;
    const GLdouble depth = zFar - zNear;
    const GLdouble sine = std::sin(radians);
    if (depth == 0 || sine == 0 || aspect == 0) {
        return;
    }
    const GLdouble f = std::cos(radians) / sine;  // the cotangent of half the view
    const GLdouble c = -(zFar + zNear) / depth;
    const GLdouble d = -2 * zNear * zFar / depth;
    // Column-major, as GL stores matrices.
    const GLdouble projection[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, c, -1, 0, 0, d, 0};
    glMultMatrixd(projection);
}

// The eye at `eye` looking at `centre`, `up` pointing up: a rotation that
// takes the line of sight to -z, after a translation of the eye to the origin.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
               GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    const Vector forward = normalised({centreX - eyeX, centreY - eyeY, centreZ - eyeZ});
    const Vector side = normalised(cross(forward, {upX, upY, upZ}));
    const Vector up = cross(side, forward);
    // Column-major, as GL stores matrices.
    const GLdouble rotation[16] = {side.x, up.x, -forward.x, 0, side.y, up.y, -forward.y, 0,
                                   side.z, up.z, -forward.z, 0, 0,      0,    0,          1};
    glMultMatrixd(rotation);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

}  // extern "C"
