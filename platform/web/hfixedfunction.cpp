// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL 1.1's fixed function, as much of it as the game draws with, drawn through WebGL in a
// browser's page: immediate mode (glBegin to glEnd), the modelview and projection matrices
// with GLU's perspective and camera, texturing with GL_MODULATE, and one light with
// GL_COLOR_MATERIAL. It follows OpenGL's rules where WebGL has none: a normal is transformed
// by the inverse transpose of the modelview matrix and not normalised again (GL_NORMALIZE is
// off), so a model drawn scaled down is lit brighter, as on the desktop; a polygon and quads
// become triangles; texture 0 bound draws without texture.
//
// WebGL's own functions serve everything else (textures, the depth test, clearing). A
// capability that only OpenGL has is kept here; glEnable and glDisable pass WebGL's on to
// its own entry points, which emscripten also names emscripten_glEnable and
// emscripten_glDisable.
//
// OpenGL's state belongs to its context and every call reaches it, as the API has it: one
// record, `gl`, holds it for the page's one context.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <vector>

extern "C" {
void emscripten_glEnable(GLenum capability);
void emscripten_glDisable(GLenum capability);
void emscripten_glBindTexture(GLenum target, GLuint texture);
}

constexpr int    MATRIX_SIZE        = 16;    // floats of a 4 by 4 matrix, column by column
constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;
constexpr GLfloat BYTE_FULL         = 255.0f;

// A vertex as the shaders read it from the buffer.
struct HVertex {
    GLfloat position[3];
    GLfloat normal[3];
    GLfloat texCoord[2];
    GLubyte colour[4];
};

struct HMatrix {
    GLfloat m[MATRIX_SIZE];  // column by column, as OpenGL keeps it
};

constexpr HMatrix IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Where the shaders find their inputs.
enum HAttribute : GLuint { POSITION, NORMAL, TEX_COORD, COLOUR };

struct HFixedFunction {
    std::vector<HMatrix> modelview  = {IDENTITY};  // a stack; the back is the current matrix
    std::vector<HMatrix> projection = {IDENTITY};
    GLenum matrixMode     = GL_MODELVIEW;
    bool   texturing      = false;  // GL_TEXTURE_2D
    bool   lighting       = false;  // GL_LIGHTING
    bool   light0         = false;  // GL_LIGHT0, the only light the game turns on
    bool   colourMaterial = false;  // GL_COLOR_MATERIAL
    GLuint boundTexture   = 0;      // bound to GL_TEXTURE_2D

    HVertex current = {{0, 0, 0}, {0, 0, 1}, {0, 0}, {255, 255, 255, 255}};  // glNormal, glTexCoord, glColor
    GLenum  primitive = GL_TRIANGLES;   // of the glBegin in progress
    std::vector<HVertex> vertices;      // since glBegin
    std::vector<HVertex> triangles;     // what glEnd draws, made of `vertices`

    GLuint program = 0;                 // made at the first glEnd
    GLuint buffer  = 0;
    GLint  projectionAt = -1, modelviewAt = -1, normalMatrixAt = -1;
    GLint  lightingAt = -1, light0At = -1, colourMaterialAt = -1, texturingAt = -1;
};

static HFixedFunction gl;

// ---- Matrices: pure helpers on column-by-column 4 by 4 matrices.

// a times b, as glMultMatrix puts b to the right of the current matrix.
static HMatrix multiply(const HMatrix& a, const HMatrix& b)
{
    HMatrix product;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            GLfloat sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    }
    return product;
}

static HMatrix fromRows(double r0c0, double r0c1, double r0c2, double r0c3,
                        double r1c0, double r1c1, double r1c2, double r1c3,
                        double r2c0, double r2c1, double r2c2, double r2c3,
                        double r3c0, double r3c1, double r3c2, double r3c3)
{
    return {{static_cast<GLfloat>(r0c0), static_cast<GLfloat>(r1c0), static_cast<GLfloat>(r2c0), static_cast<GLfloat>(r3c0),
             static_cast<GLfloat>(r0c1), static_cast<GLfloat>(r1c1), static_cast<GLfloat>(r2c1), static_cast<GLfloat>(r3c1),
             static_cast<GLfloat>(r0c2), static_cast<GLfloat>(r1c2), static_cast<GLfloat>(r2c2), static_cast<GLfloat>(r3c2),
             static_cast<GLfloat>(r0c3), static_cast<GLfloat>(r1c3), static_cast<GLfloat>(r2c3), static_cast<GLfloat>(r3c3)}};
}

// The inverse transpose of the matrix's upper 3 by 3, column by column: what turns normals
// into the eye's coordinates. A matrix that cannot be inverted leaves normals as they are.
static void normalMatrix(const HMatrix& matrix, GLfloat out[9])
{
    const GLfloat* m = matrix.m;
    GLfloat a = m[0], b = m[4], c = m[8];
    GLfloat d = m[1], e = m[5], f = m[9];
    GLfloat g = m[2], h = m[6], i = m[10];
    GLfloat cofactors[9] = {e * i - f * h, f * g - d * i, d * h - e * g,
                            c * h - b * i, a * i - c * g, b * g - a * h,
                            b * f - c * e, c * d - a * f, a * e - b * d};
    GLfloat determinant = a * cofactors[0] + b * cofactors[1] + c * cofactors[2];
    // The cofactors listed row by row are the inverse transpose times the determinant; out
    // takes them column by column.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[column * 3 + row] = determinant != 0 ? cofactors[row * 3 + column] / determinant
                                                     : (row == column ? 1.0f : 0.0f);
}

static HMatrix& currentMatrix()
{
    return gl.matrixMode == GL_PROJECTION ? gl.projection.back() : gl.modelview.back();
}

static void multiplyCurrent(const HMatrix& by)
{
    HMatrix& matrix = currentMatrix();
    matrix = multiply(matrix, by);
}

static void translate(double x, double y, double z)
{
    multiplyCurrent(fromRows(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1));
}

// OpenGL's rotation about the axis (x, y, z), counter-clockwise looking down the axis.
static void rotate(double degrees, double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return;
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(degrees * DEGREES_TO_RADIANS);
    double s = std::sin(degrees * DEGREES_TO_RADIANS);
    double t = 1 - c;
    multiplyCurrent(fromRows(x * x * t + c,     x * y * t - z * s, x * z * t + y * s, 0,
                             y * x * t + z * s, y * y * t + c,     y * z * t - x * s, 0,
                             x * z * t - y * s, y * z * t + x * s, z * z * t + c,     0,
                             0, 0, 0, 1));
}

// ---- The program that draws every primitive.

// OpenGL 1.1's lighting of one directional light at the viewer, (0, 0, 1) in the eye's
// coordinates, with the default light and light model: the scene's ambient 0.2, the light's
// diffuse 1, no specular. With GL_COLOR_MATERIAL the colour is the material's ambient and
// diffuse colour; without it the material is OpenGL's default, 0.2 ambient and 0.8 diffuse.
constexpr const char* VERTEX_SHADER = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec2 texCoord;
attribute vec4 colour;
uniform mat4 projection;
uniform mat4 modelview;
uniform mat3 normalMatrix;
uniform bool lighting;
uniform bool light0;
uniform bool colourMaterial;
varying vec4 shade;
varying vec2 uv;
void main() {
    gl_Position = projection * modelview * vec4(position, 1.0);
    uv = texCoord;
    shade = colour;
    if (lighting) {
        vec4 ambient = colourMaterial ? colour : vec4(0.2, 0.2, 0.2, 1.0);
        vec4 diffuse = colourMaterial ? colour : vec4(0.8, 0.8, 0.8, 1.0);
        vec3 lit = 0.2 * ambient.rgb;
        if (light0)
            lit += max(dot(normalMatrix * normal, vec3(0.0, 0.0, 1.0)), 0.0) * diffuse.rgb;
        shade = vec4(clamp(lit, 0.0, 1.0), diffuse.a);
    }
}
)";

constexpr const char* FRAGMENT_SHADER = R"(
precision mediump float;
uniform bool texturing;
uniform sampler2D picture;
varying vec4 shade;
varying vec2 uv;
void main() {
    gl_FragColor = texturing ? texture2D(picture, uv) * shade : shade;
}
)";

static GLuint compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

static void makeProgram()
{
    gl.program = glCreateProgram();
    glAttachShader(gl.program, compile(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(gl.program, compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    glBindAttribLocation(gl.program, POSITION, "position");
    glBindAttribLocation(gl.program, NORMAL, "normal");
    glBindAttribLocation(gl.program, TEX_COORD, "texCoord");
    glBindAttribLocation(gl.program, COLOUR, "colour");
    glLinkProgram(gl.program);
    glUseProgram(gl.program);
    gl.projectionAt = glGetUniformLocation(gl.program, "projection");
    gl.modelviewAt = glGetUniformLocation(gl.program, "modelview");
    gl.normalMatrixAt = glGetUniformLocation(gl.program, "normalMatrix");
    gl.lightingAt = glGetUniformLocation(gl.program, "lighting");
    gl.light0At = glGetUniformLocation(gl.program, "light0");
    gl.colourMaterialAt = glGetUniformLocation(gl.program, "colourMaterial");
    gl.texturingAt = glGetUniformLocation(gl.program, "texturing");
    glUniform1i(glGetUniformLocation(gl.program, "picture"), 0);

    glGenBuffers(1, &gl.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl.buffer);
    const GLsizei stride = sizeof(HVertex);
    glVertexAttribPointer(POSITION, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(HVertex, position)));
    glVertexAttribPointer(NORMAL, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(HVertex, normal)));
    glVertexAttribPointer(TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(HVertex, texCoord)));
    glVertexAttribPointer(COLOUR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(HVertex, colour)));
    for (GLuint attribute : {POSITION, NORMAL, TEX_COORD, COLOUR})
        glEnableVertexAttribArray(attribute);
}

// The triangles of the vertices given since glBegin: quads two each, a polygon as the fan
// from its first corner, triangles as they come; other primitives draw nothing.
static void makeTriangles()
{
    const std::vector<HVertex>& v = gl.vertices;
    gl.triangles.clear();
    auto add = [](const HVertex& a, const HVertex& b, const HVertex& c) {
        gl.triangles.insert(gl.triangles.end(), {a, b, c});
    };
    switch (gl.primitive) {
    case GL_TRIANGLES:
        for (std::size_t k = 0; k + 2 < v.size(); k += 3)
            add(v[k], v[k + 1], v[k + 2]);
        break;
    case GL_QUADS:
        for (std::size_t k = 0; k + 3 < v.size(); k += 4) {
            add(v[k], v[k + 1], v[k + 2]);
            add(v[k], v[k + 2], v[k + 3]);
        }
        break;
    case GL_POLYGON:
    case GL_TRIANGLE_FAN:
        for (std::size_t k = 1; k + 1 < v.size(); ++k)
            add(v[0], v[k], v[k + 1]);
        break;
    default:
        break;
    }
}

static void draw()
{
    if (!gl.program)
        makeProgram();
    GLfloat normals[9];
    normalMatrix(gl.modelview.back(), normals);
    glUniformMatrix4fv(gl.projectionAt, 1, GL_FALSE, gl.projection.back().m);
    glUniformMatrix4fv(gl.modelviewAt, 1, GL_FALSE, gl.modelview.back().m);
    glUniformMatrix3fv(gl.normalMatrixAt, 1, GL_FALSE, normals);
    glUniform1i(gl.lightingAt, gl.lighting);
    glUniform1i(gl.light0At, gl.light0);
    glUniform1i(gl.colourMaterialAt, gl.colourMaterial);
    glUniform1i(gl.texturingAt, gl.texturing && gl.boundTexture != 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.triangles.size() * sizeof(HVertex)),
                 gl.triangles.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(gl.triangles.size()));
}

// The switch of a capability that only OpenGL's fixed function has; null for WebGL's own.
static bool* fixedFunctionFlag(GLenum capability)
{
    switch (capability) {
    case GL_TEXTURE_2D:     return &gl.texturing;
    case GL_LIGHTING:       return &gl.lighting;
    case GL_LIGHT0:         return &gl.light0;
    case GL_COLOR_MATERIAL: return &gl.colourMaterial;
    default:                return nullptr;
    }
}

// ---- OpenGL 1.1 and GLU, as the game calls them.

extern "C" {

void glEnable(GLenum capability)
{
    if (bool* flag = fixedFunctionFlag(capability))
        *flag = true;
    else
        emscripten_glEnable(capability);
}

void glDisable(GLenum capability)
{
    if (bool* flag = fixedFunctionFlag(capability))
        *flag = false;
    else
        emscripten_glDisable(capability);
}

void glBindTexture(GLenum target, GLuint texture)
{
    if (target == GL_TEXTURE_2D)
        gl.boundTexture = texture;
    emscripten_glBindTexture(target, texture);
}

// WebGL shades smoothly, the only model the game asks for.
void glShadeModel(GLenum mode)
{
    (void)mode;
}

void glClearDepth(GLclampd depth)
{
    glClearDepthf(static_cast<GLclampf>(depth));
}

void glMatrixMode(GLenum mode)
{
    gl.matrixMode = mode;
}

void glLoadIdentity(void)
{
    currentMatrix() = IDENTITY;
}

void glPushMatrix(void)
{
    std::vector<HMatrix>& stack = gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelview;
    stack.push_back(stack.back());
}

void glPopMatrix(void)
{
    std::vector<HMatrix>& stack = gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelview;
    if (stack.size() > 1)
        stack.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    translate(x, y, z);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    translate(x, y, z);
}

void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z)
{
    rotate(degrees, x, y, z);
}

void glRotated(GLdouble degrees, GLdouble x, GLdouble y, GLdouble z)
{
    rotate(degrees, x, y, z);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyCurrent(fromRows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1));
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    double radians = fovy / 2 * DEGREES_TO_RADIANS;
    double depth = zFar - zNear;
    double sine = std::sin(radians);
    if (depth == 0 || sine == 0 || aspect == 0)
        return;
    double cotangent = std::cos(radians) / sine;
    multiplyCurrent(fromRows(cotangent / aspect, 0, 0, 0,
                             0, cotangent, 0, 0,
                             0, 0, -(zFar + zNear) / depth, -2 * zNear * zFar / depth,
                             0, 0, -1, 0));
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    auto normalise = [](double v[3]) {
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length != 0)
            for (int k = 0; k < 3; ++k)
                v[k] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(forward);
    double side[3];
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    multiplyCurrent(fromRows(side[0], side[1], side[2], 0,
                             up[0], up[1], up[2], 0,
                             -forward[0], -forward[1], -forward[2], 0,
                             0, 0, 0, 1));
    translate(-eyeX, -eyeY, -eyeZ);
}

void glBegin(GLenum mode)
{
    gl.primitive = mode;
    gl.vertices.clear();
}

void glEnd(void)
{
    makeTriangles();
    if (!gl.triangles.empty())
        draw();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    HVertex vertex = gl.current;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    gl.vertices.push_back(vertex);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    gl.current.normal[0] = x;
    gl.current.normal[1] = y;
    gl.current.normal[2] = z;
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    gl.current.texCoord[0] = s;
    gl.current.texCoord[1] = t;
}

void glColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    gl.current.colour[0] = red;
    gl.current.colour[1] = green;
    gl.current.colour[2] = blue;
    gl.current.colour[3] = 255;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    auto toByte = [](GLfloat value) {
        GLfloat clamped = value < 0 ? 0 : value > 1 ? 1 : value;
        return static_cast<GLubyte>(std::lround(clamped * BYTE_FULL));
    };
    glColor3ub(toByte(red), toByte(green), toByte(blue));
}

}
