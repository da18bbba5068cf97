# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes and reads the 3DS chunk subset the game understands, and its one-triangle text models.

A 3DS file is a tree of little-endian chunks: id (u16), length (u32, header included), then
the content. The game takes the file's (x, y, z) as (x, z, -y), so the file is z-up; the
meshes here are built in the game's frame and turned on the way out and on the way back in.
The reader follows the game's reading rules (one material per object, picked by the last face
material group; normals made later from the faces), so a preview shows what the game shows.
"""

import struct

PRIMARY = 0x4D4D
VERSION = 0x0002
EDITOR = 0x3D3D
MESH_VERSION = 0x3D3E
MATERIAL = 0xAFFF
MATERIAL_NAME = 0xA000
DIFFUSE = 0xA020
COLOUR_24 = 0x0011
TEXTURE_MAP = 0xA200
MAP_FILE = 0xA300
NAMED_OBJECT = 0x4000
TRIANGLE_MESH = 0x4100
VERTEX_LIST = 0x4110
FACE_LIST = 0x4120
FACE_MATERIAL = 0x4130
MAPPING = 0x4140

FILE_VERSION = 3
MAX_VERTICES = 65535
MAX_NAME = 10            # object and texture names stay within the traditional 8.3 limits


class Material:
    def __init__(self, name, colour, texture=""):
        self.name = name          # at most 16 characters
        self.colour = colour      # (r, g, b) 0..255; what the game draws when untextured
        self.texture = texture    # texture file name in data/, empty for a plain colour


def to_file(point):
    x, y, z = point
    return (x, -z, y)


def to_game(point):
    x, y, z = point
    return (x, z, -y)


def _chunk(chunk_id, payload=b"", children=()):
    body = payload + b"".join(children)
    return struct.pack("<HI", chunk_id, 6 + len(body)) + body


def _name(text):
    return text.encode("ascii") + b"\0"


def write_3ds(path, materials, meshes):
    """Materials first, so every object's material group finds its material."""
    known = {m.name for m in materials}
    parts = [_chunk(MESH_VERSION, struct.pack("<I", FILE_VERSION))]
    for m in materials:
        sub = [_chunk(MATERIAL_NAME, _name(m.name)),
               _chunk(DIFFUSE, children=[_chunk(COLOUR_24, bytes(m.colour))])]
        if m.texture:
            sub.append(_chunk(TEXTURE_MAP, children=[_chunk(MAP_FILE, _name(m.texture))]))
        parts.append(_chunk(MATERIAL, children=sub))
    for mesh in meshes:
        if mesh.material not in known:
            raise ValueError("%s uses unknown material %s" % (mesh.name, mesh.material))
        if len(mesh.positions) > MAX_VERTICES or len(mesh.faces) > MAX_VERTICES:
            raise ValueError("%s is too large for one 3DS object" % mesh.name)
        if len(mesh.name) > MAX_NAME:
            raise ValueError("object name too long: %s" % mesh.name)
        points = b"".join(struct.pack("<fff", *to_file(p)) for p in mesh.positions)
        uvs = b"".join(struct.pack("<ff", *t) for t in mesh.uvs)
        faces = b"".join(struct.pack("<HHHH", a, b, c, 0) for a, b, c in mesh.faces)
        group = _name(mesh.material) + struct.pack("<H", len(mesh.faces)) + b"".join(
            struct.pack("<H", i) for i in range(len(mesh.faces)))
        trimesh = _chunk(TRIANGLE_MESH, children=[
            _chunk(VERTEX_LIST, struct.pack("<H", len(mesh.positions)) + points),
            _chunk(MAPPING, struct.pack("<H", len(mesh.uvs)) + uvs),
            _chunk(FACE_LIST, struct.pack("<H", len(mesh.faces)) + faces,
                   [_chunk(FACE_MATERIAL, group)]),
        ])
        parts.append(_chunk(NAMED_OBJECT, _name(mesh.name), [trimesh]))
    data = _chunk(PRIMARY, children=[_chunk(VERSION, struct.pack("<I", FILE_VERSION)),
                                      _chunk(EDITOR, children=parts)])
    with open(path, "wb") as out:
        out.write(data)


class LoadedObject:
    def __init__(self, name):
        self.name = name
        self.positions = []
        self.uvs = []
        self.faces = []
        self.material = None      # Material, or None


def read_3ds(path):
    """The objects of a file as the game sees them: game-frame positions and one material."""
    return _read(path)[1]


def textures(path):
    """The picture files that the materials of a file name, each once, in their order."""
    names = []
    for material in _read(path)[0]:
        if material.texture and material.texture not in names:
            names.append(material.texture)
    return names


def _read(path):
    """The materials and the objects of a file."""
    with open(path, "rb") as source:
        data = source.read()
    chunk_id, length = struct.unpack_from("<HI", data, 0)
    if chunk_id != PRIMARY or length != len(data):
        raise ValueError("%s: not a whole 3DS file" % path)
    materials = []
    objects = []

    def children(start, end):
        while start + 6 <= end:
            cid, clen = struct.unpack_from("<HI", data, start)
            if clen < 6 or start + clen > end:
                raise ValueError("%s: damaged chunk %04x" % (path, cid))
            yield cid, start + 6, start + clen
            start += clen

    def string(start):
        stop = data.index(b"\0", start)
        return data[start:stop].decode("ascii"), stop + 1

    def material(start, end):
        m = Material("", (0, 0, 0))
        for cid, s, e in children(start, end):
            if cid == MATERIAL_NAME:
                m.name = string(s)[0]
            elif cid == DIFFUSE:
                m.colour = tuple(data[s + 6:s + 9])
            elif cid == TEXTURE_MAP:
                for sub, ss, _ in children(s, e):
                    if sub == MAP_FILE:
                        m.texture = string(ss)[0]
        materials.append(m)

    def mesh(obj, start, end):
        for cid, s, e in children(start, end):
            if cid == VERTEX_LIST:
                n = struct.unpack_from("<H", data, s)[0]
                obj.positions = [to_game(struct.unpack_from("<fff", data, s + 2 + 12 * i))
                                 for i in range(n)]
            elif cid == MAPPING:
                n = struct.unpack_from("<H", data, s)[0]
                obj.uvs = [struct.unpack_from("<ff", data, s + 2 + 8 * i) for i in range(n)]
            elif cid == FACE_LIST:
                n = struct.unpack_from("<H", data, s)[0]
                obj.faces = [struct.unpack_from("<HHH", data, s + 2 + 8 * i) for i in range(n)]
                for sub, ss, _ in children(s + 2 + 8 * n, e):
                    if sub == FACE_MATERIAL:
                        wanted = string(ss)[0]
                        obj.material = next((m for m in materials if m.name == wanted), None)

    for cid, s, e in children(6, len(data)):
        if cid == EDITOR:
            inner = list(children(s, e))
            if not inner or inner[0][0] != MESH_VERSION:
                raise ValueError("%s: the editor chunk must open with the mesh version" % path)
            for sub, ss, se in inner[1:]:
                if sub == MATERIAL:
                    material(ss, se)
                elif sub == NAMED_OBJECT:
                    name, after = string(ss)
                    obj = LoadedObject(name)
                    for mid, ms, me in children(after, se):
                        if mid == TRIANGLE_MESH:
                            mesh(obj, ms, me)
                    objects.append(obj)
    return materials, objects


def write_triangle(path, colour, corners, note=""):
    """The text model: a colour and three corners; the game reads nothing after them."""
    lines = ["%d %d %d" % tuple(colour)]
    lines += ["%g %g %g" % tuple(c) for c in corners]
    text = "\n".join(lines) + "\n"
    if note:
        text += "\n" + note.rstrip("\n") + "\n"
    with open(path, "w", newline="\n") as out:
        out.write(text)


def read_triangle(path):
    with open(path) as source:
        numbers = source.read().split()
    values = [float(v) for v in numbers[3:12]]
    obj = LoadedObject("triangle")
    obj.positions = [tuple(values[i:i + 3]) for i in range(0, 9, 3)]
    obj.faces = [(0, 1, 2)]
    obj.material = Material("", tuple(int(v) & 255 for v in numbers[:3]))
    return obj
