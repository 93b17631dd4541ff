#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora under corpus/ (deterministic; run after changing it)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def out(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def model(points, tris, stages=(0, 0, 1, 30, 0, 0), centre=(160, 120), sort=1, cull=0):
    head = struct.pack("<2i6i3i4i", len(points), len(tris), *stages, 0, 0, 0, *centre, sort, cull)
    body = b"".join(struct.pack("<6i", x, y, z, 0, 0, 0) for x, y, z in points)
    for p1, p2, p3, tex, colour in tris:
        body += struct.pack("<9iiHHi", p1, 0, 0, p2, 31, 0, p3, 31, 31, tex >= 0, colour, 0,
                            max(tex, 0))
    return head + body


def settings(alpha_on=0, alpha=50, lens=0, factor=6, bounds=(0, 0, 319, 239), mode=0):
    s = bytes([alpha_on, alpha, lens]) + struct.pack("<h", factor)
    s += struct.pack("<4h", *bounds) + bytes(range(13, 29)) + bytes([mode, 0, 0])
    return s[:32].ljust(32, b"\0")


cube_points = [(x, y, z) for x in (-60, 60) for y in (-60, 60) for z in (-60, 60)]
cube_tris = [(0, 1, 3, 0, 0xF800), (0, 3, 2, -1, 0x07E0), (4, 6, 7, 1, 0x001F),
             (4, 7, 5, -1, 0xFFE0), (0, 4, 5, 2, 0xF81F), (0, 5, 1, -1, 0x07FF),
             (2, 3, 7, 3, 0xFFFF), (2, 7, 6, -1, 0x8410), (0, 2, 6, -1, 0x4208),
             (0, 6, 4, 4, 0xC618), (1, 5, 7, -1, 0x2104), (1, 7, 3, 5, 0xA514)]

out("model", "cube-filled", settings() + model(cube_points, cube_tris))
out("model", "cube-alpha-lens", settings(1, 40, 1, 3) + model(cube_points, cube_tris, cull=1))
out("model", "cube-points", settings(mode=1) + model(cube_points, cube_tris))
out("model", "cube-wire", settings(mode=2) + model(cube_points, cube_tris, centre=(300, 10)))
out("model", "big-triangle", settings(bounds=(-50, -50, 999, 999)) +
    model([(-2000, -30, 0), (2000, 10, 0), (5, 900, 0)], [(0, 1, 2, 7, 0x1234)]))
out("model", "empty", settings() + model([], []))

# The importers: one byte choosing the format (0 OBJ, 1 glTF, 2 PLY, 3 DirectX .x, 4 STL,
# 5 3DS, 6 binary glTF; the fuzz target takes it modulo 7), then the file. For OBJ and glTF the
# bytes after the first NUL are the file beside it that the model names, "scratch.mtl" or
# "scratch.bin".
OBJ, GLTF, PLY, X, STL, TDS, GLB = range(7)
tetra = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]
tetra_faces = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def ply_text():
    head = ("ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
            "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
            "element face 4\nproperty list uchar int vertex_indices\nend_header\n")
    body = "".join("%g %g %g 200 40 10\n" % p for p in tetra)
    body += "".join("3 %d %d %d\n" % f for f in tetra_faces)
    return (head + body).encode()


def ply_binary():
    head = (b"ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\n"
            b"property float y\nproperty float z\nelement face 4\n"
            b"property list uchar int vertex_indices\nend_header\n")
    body = b"".join(struct.pack("<3f", *p) for p in tetra)
    body += b"".join(struct.pack("<B3i", 3, *f) for f in tetra_faces)
    return head + body


def directx():
    verts = ",\n".join("%g;%g;%g;" % p for p in tetra) + ";\n"
    faces = ",\n".join("3;%d,%d,%d;" % f for f in tetra_faces) + ";\n"
    return ("xof 0303txt 0032\nMesh tetra {\n4;\n" + verts + "4;\n" + faces +
            "MeshMaterialList {\n1;\n4;\n0,0,0,0;;\nMaterial red {\n1.0;0.0;0.0;1.0;;\n"
            "10.0;\n1.0;1.0;1.0;;\n0.0;0.0;0.0;;\nTextureFilename {\n\"brick.png\";\n}\n}\n}\n"
            "MeshTextureCoords {\n4;\n0.0;0.0;,\n1.0;0.0;,\n0.0;1.0;,\n1.0;1.0;;\n}\n}\n"
            ).encode()


def normal(f):
    a, b, c = (tetra[i] for i in f)
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def stl_text():
    s = "solid tetra\n"
    for f in tetra_faces:
        s += "facet normal %g %g %g\nouter loop\n" % normal(f)
        s += "".join("vertex %g %g %g\n" % tetra[i] for i in f)
        s += "endloop\nendfacet\n"
    return (s + "endsolid tetra\n").encode()


def stl_binary():
    s = b"binary tetra".ljust(80, b" ") + struct.pack("<I", len(tetra_faces))
    for f in tetra_faces:
        s += struct.pack("<3f", *normal(f))
        s += b"".join(struct.pack("<3f", *tetra[i]) for i in f) + struct.pack("<H", 0)
    return s


def chunk(kind, body):
    return struct.pack("<HI", kind, 6 + len(body)) + body


def three_ds():
    colour = chunk(0x0011, bytes([200, 40, 10]))
    material = chunk(0xAFFF, chunk(0xA000, b"red\0") + chunk(0xA020, colour) +
                     chunk(0xA200, chunk(0xA300, b"brick.png\0")))
    points = chunk(0x4110, struct.pack("<H", 4) + b"".join(struct.pack("<3f", *p)
                                                             for p in tetra))
    uv = chunk(0x4140, struct.pack("<H", 4) + b"".join(struct.pack("<2f", p[0], p[1])
                                                         for p in tetra))
    faces = struct.pack("<H", 4) + b"".join(struct.pack("<4H", *f, 7) for f in tetra_faces)
    faces = chunk(0x4120, faces + chunk(0x4130, b"red\0" + struct.pack("<5H", 4, 0, 1, 2, 3)))
    mesh = chunk(0x4000, b"tetra\0" + chunk(0x4100, points + uv + faces))
    return chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)) + chunk(0x3D3D, material + mesh))


def glb():
    positions = b"".join(struct.pack("<3f", *p) for p in tetra[:3])
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    json = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],'
            '"nodes":[{"mesh":0,"translation":[1,2,3]}],"meshes":[{"primitives":[{"attributes":'
            '{"POSITION":0},"indices":1,"material":0}]}],"materials":[{"pbrMetallicRoughness":'
            '{"baseColorFactor":[0.2,0.6,1,1]}}],"accessors":[{"bufferView":0,'
            '"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},'
            '{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],'
            '"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,'
            '"byteLength":6}],"buffers":[{"byteLength":44}]}').encode()
    json += b" " * (-len(json) % 4)
    body = positions + indices
    chunks = struct.pack("<I", len(json)) + b"JSON" + json + struct.pack("<I", len(body)) + \
        b"BIN\0" + body
    return b"glTF" + struct.pack("<II", 2, 12 + len(chunks)) + chunks


def gltf_with_buffer():
    positions = b"".join(struct.pack("<3f", *p) for p in tetra[:3])
    json = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],'
            '"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{'
            '"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],'
            '"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],'
            '"buffers":[{"byteLength":36,"uri":"scratch.bin"}]}').encode()
    return json + b"\0" + positions


out("import", "tetra-ply-text", bytes([PLY]) + ply_text())
out("import", "tetra-ply-binary", bytes([PLY]) + ply_binary())
out("import", "tetra-x", bytes([X]) + directx())
out("import", "tetra-stl-text", bytes([STL]) + stl_text())
out("import", "tetra-stl-binary", bytes([STL]) + stl_binary())
out("import", "tetra-3ds", bytes([TDS]) + three_ds())
out("import", "triangle-glb", bytes([GLB]) + glb())
out("import", "triangle-gltf-buffer", bytes([GLTF]) + gltf_with_buffer())


def progressive_jpeg(side, ac_scans):
    """side x side grey pixels, one component: a DC scan, then ac_scans refinement scans of the
    AC bands that each say nothing for every block in end-of-band runs of 2^14 blocks. Each scan
    is a few bytes and costs the decoder a pass over every coefficient of the picture."""
    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
    j = b"\xFF\xD8" + segment(0xDB, b"\0" + b"\1" * 64)
    j += segment(0xC2, bytes([8]) + struct.pack(">HH", side, side) + bytes([1, 1, 0x11, 0]))
    for table, symbol in ((0x00, 0x00), (0x10, 0xE0)):
        j += segment(0xC4, bytes([table, 1] + [0] * 15 + [symbol]))
    blocks = (side // 8) ** 2
    j += segment(0xDA, bytes([1, 1, 0, 0, 0, 0])) + b"\0" * ((blocks + 7) // 8)
    for _ in range(ac_scans):
        j += segment(0xDA, bytes([1, 1, 0, 1, 63, 0x10]))
        j += b"\0" * ((blocks + 16383) // 16384 * 15 // 8 + 1)
    return j + b"\xFF\xD9"


def glb_sharing_picture(picture, materials):
    """One triangle with texture coordinates in `materials` primitives, each with a material of
    its own whose base colour texture is the one JPEG the glb carries."""
    positions = b"".join(struct.pack("<3f", *p) for p in tetra[:3])
    uvs = struct.pack("<6f", 0, 0, 1, 0, 0, 1)
    body = positions + uvs + picture
    body += b"\0" * (-len(body) % 4)
    primitives = ",".join('{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":%d}' % m
                          for m in range(materials))
    material = '{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}'
    json = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],'
            '"meshes":[{"primitives":[%s]}],"materials":[%s],"textures":[{"source":0}],'
            '"images":[{"bufferView":2,"mimeType":"image/jpeg"}],"buffers":[{"byteLength":%d}],'
            '"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,'
            '"byteLength":24},{"buffer":0,"byteOffset":60,"byteLength":%d}],'
            '"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",'
            '"min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5126,"count":3,'
            '"type":"VEC2"}]}' % (primitives, ",".join([material] * materials), len(body),
                                  len(picture))).encode()
    json += b" " * (-len(json) % 4)
    chunks = struct.pack("<I", len(json)) + b"JSON" + json + struct.pack("<I", len(body)) + \
        b"BIN\0" + body
    return b"glTF" + struct.pack("<II", 2, 12 + len(chunks)) + chunks


def gltf_instanced(levels):
    """Nodes 0..levels-1 each holding the next one twice, the last a triangle: 2^levels
    instances of one mesh."""
    nodes = "".join('{"children":[%d,%d]},' % (n + 1, n + 1) for n in range(levels))
    positions = b"".join(struct.pack("<3f", *p) for p in tetra[:3])
    json = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[%s'
            '{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],'
            '"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",'
            '"min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],'
            '"buffers":[{"byteLength":36,"uri":"scratch.bin"}]}' % nodes).encode()
    return json + b"\0" + positions


# Hostile shapes, small enough to stay quick: a JPEG of repeated scans shared by four materials,
# one triangle repeated, and one mesh instanced by nodes that name a child twice.
out("import", "glb-shared-picture-repeated-scans",
    bytes([GLB]) + glb_sharing_picture(progressive_jpeg(64, 16), 4))
out("import", "obj-repeated-triangle",
    bytes([OBJ]) + b"v 0 0 0\nv 1 0 0\nv 0 1 0\n" + b"f 1 2 3\n" * 512)
out("import", "gltf-instanced-nodes", bytes([GLTF]) + gltf_instanced(8))
