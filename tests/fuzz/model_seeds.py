#!/usr/bin/env python3
"""Writes small glTF seeds for the model fuzz target into tests/fuzz/corpus/model:
a triangle with an embedded buffer, and a skinned, animated strip as GLB with a
sparse accessor, so that mutations start from every part the loader reads."""
import base64, json, os, struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "model")
os.makedirs(out, exist_ok=True)


class Blob:
    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def add(self, fmt, values, ctype, atype, count, target=None):
        while len(self.data) % 4:
            self.data += b"\0"
        raw = struct.pack("<" + fmt * len(values), *values)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if target:
            view["target"] = target
        self.views.append(view)
        self.data += raw
        acc = {"bufferView": len(self.views) - 1, "componentType": ctype, "type": atype, "count": count}
        self.accessors.append(acc)
        return len(self.accessors) - 1


def triangle():
    b = Blob()
    pos = b.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], 5126, "VEC3", 3)
    b.accessors[pos]["min"], b.accessors[pos]["max"] = [0, 0, 0], [1, 1, 0]
    nrm = b.add("f", [0, 0, 1] * 3, 5126, "VEC3", 3)
    idx = b.add("H", [0, 1, 2], 5123, "SCALAR", 3)
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Tri", "mesh": 0, "translation": [1, 2, 3], "rotation": [0, 0, 0, 1]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": pos, "NORMAL": nrm}, "indices": idx, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1]}}],
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(b.data).decode()}],
    }
    with open(os.path.join(out, "seed-triangle.gltf"), "w") as f:
        json.dump(doc, f)


def skinned():
    b = Blob()
    pos = b.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0], 5126, "VEC3", 4)
    b.accessors[pos]["min"], b.accessors[pos]["max"] = [0, 0, 0], [1, 1, 0]
    joints = b.add("B", [0, 1, 0, 0] * 4, 5121, "VEC4", 4)
    weights = b.add("f", [0.5, 0.5, 0, 0] * 4, 5126, "VEC4", 4)
    uv = b.add("H", [0, 0, 65535, 0, 0, 65535, 65535, 65535], 5123, "VEC2", 4)
    b.accessors[uv]["normalized"] = True
    idx = b.add("B", [0, 1, 2, 1, 3, 2], 5121, "SCALAR", 6)
    ibm = b.add("f", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1] * 2, 5126, "MAT4", 2)
    times = b.add("f", [0, 0.5, 1], 5126, "SCALAR", 3)
    b.accessors[times]["min"], b.accessors[times]["max"] = [0], [1]
    rots = b.add("f", [0, 0, 0, 1, 0, 0.7071, 0, 0.7071, 0, 0, 0, 1], 5126, "VEC4", 3)
    moves = b.add("f", [0, 0, 0, 0, 1, 0, 0, 0, 0], 5126, "VEC3", 3)
    # A sparse accessor over no buffer view: zeros with two values set.
    sidx = b.add("H", [1, 2], 5123, "SCALAR", 2)
    sval = b.add("f", [0, 2, 0, 0, 3, 0], 5126, "VEC3", 2)
    sparse = len(b.accessors)
    b.accessors.append({"componentType": 5126, "type": "VEC3", "count": 3,
                        "sparse": {"count": 2,
                                   "indices": {"bufferView": b.accessors[sidx]["bufferView"], "componentType": 5123},
                                   "values": {"bufferView": b.accessors[sval]["bufferView"]}}})
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0, 3]}],
        "nodes": [{"name": "Root", "children": [1]}, {"name": "Hips", "children": [2]},
                  {"name": "Spine", "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1]},
                  {"name": "Body", "mesh": 0, "skin": 0}],
        "meshes": [{"name": "Body", "primitives": [{"attributes": {"POSITION": pos, "JOINTS_0": joints,
                                                                   "WEIGHTS_0": weights, "TEXCOORD_0": uv},
                                                    "indices": idx, "mode": 4}]}],
        "skins": [{"joints": [1, 2], "inverseBindMatrices": ibm}],
        "animations": [{"name": "Walk",
                        "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}},
                                     {"sampler": 1, "target": {"node": 2, "path": "translation"}},
                                     {"sampler": 2, "target": {"node": 2, "path": "scale"}}],
                        "samplers": [{"input": times, "output": rots, "interpolation": "LINEAR"},
                                     {"input": times, "output": moves, "interpolation": "STEP"},
                                     {"input": times, "output": moves}]},
                       {"name": "Spare", "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
                        "samplers": [{"input": times, "output": sparse}]}],
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data)}],
    }
    text = json.dumps(doc).encode()
    while len(text) % 4:
        text += b" "
    data = b.data
    while len(data) % 4:
        data += b"\0"
    glb = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(data))
    glb += struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(data), b"BIN\0") + data
    with open(os.path.join(out, "seed-skinned.glb"), "wb") as f:
        f.write(glb)


triangle()
skinned()
