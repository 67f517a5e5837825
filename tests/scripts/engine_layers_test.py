#!/usr/bin/env python3
"""engine_layers_test.py: the layer check of scripts/engine-include-graph
holds for calls as well as includes.

Arguments: the repository, the core library's object folder (as the build
made it) and the C++ compiler.

The check reads the object files of the core library, so each case plants
one source in a copy of the tree (core/ and db/), compiles it beside links
to the build's own object files, and runs the check on the copy.  The
planted sources declare what they call themselves: such a call passes the
include check, and only the symbols show it.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPOSITORY = OBJECTS = COMPILER = None
SCRIPT = "scripts/engine-include-graph"

# A planted source calls the function its declaration names.
def calling(declaration, call):
    return f"namespace Kov {{ {declaration} }}\nvoid plantedCall(void* anObject) {{ {call}; }}\n"

MODEL_COMMIT = calling("class Model { public: void commit(); };",
                       "static_cast<Kov::Model*>(anObject)->commit()")
TRANSACTION_START = calling("class Transaction { public: void start(); };",
                            "static_cast<Kov::Transaction*>(anObject)->start()")
CACHE_COLLECT = calling("class Cache { public: void garbageCollect(); };",
                        "static_cast<Kov::Cache*>(anObject)->garbageCollect()")

# (what is planted, the source, its text, whether it is compiled, what the
# check reports: None when it passes)
CASES = [
    ("objects/ calls the model", "core/engine/objects/Planted.cpp", MODEL_COMMIT, True,
     "core/engine/objects/Planted.cpp: objects/ calls Kov::Model::commit(), which only "
     "core/engine/model/ModelTransactions.cpp (model/, a higher layer) defines"),
    ("query/ calls the transaction", "core/engine/query/Planted.cpp", TRANSACTION_START, True,
     "core/engine/query/Planted.cpp: query/ calls Kov::Transaction::start()"),
    ("the foundation calls the engine", "core/foundation/Planted.cpp", CACHE_COLLECT, True,
     "core/foundation/Planted.cpp: foundation/ calls Kov::Cache::garbageCollect()"),
    ("a folder calls its own", "core/engine/objects/Planted.cpp", CACHE_COLLECT, True, None),
    ("model/ calls down", "core/engine/model/Planted.cpp", TRANSACTION_START, True, None),
    ("a source that was not built", "core/engine/query/Planted.cpp", CACHE_COLLECT, False,
     "core/engine/query/Planted.cpp: no object file"),
]


class EngineLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kov-layers-")
        cls.tree = os.path.join(cls.work, "tree")
        cls.objects = os.path.join(cls.work, "objects")
        for folder in ("core", "db"):
            shutil.copytree(os.path.join(REPOSITORY, folder), os.path.join(cls.tree, folder))
        # Links keep the build's object files and their times.
        for directory, _, names in os.walk(OBJECTS):
            for name in names:
                if name.endswith(".o"):
                    source = os.path.join(directory, name)
                    link = os.path.join(cls.objects, os.path.relpath(source, OBJECTS))
                    os.makedirs(os.path.dirname(link), exist_ok=True)
                    os.symlink(source, link)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def check(self):
        return subprocess.run([os.path.join(REPOSITORY, SCRIPT), "--check", "--root", self.tree,
                               "--objects", self.objects], capture_output=True, text=True)

    def plant(self, source, text, compiled):
        path = os.path.join(self.tree, source)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        object_file = os.path.join(self.objects, os.path.relpath(path, os.path.join(self.tree, "core"))
                                   + ".o")
        if compiled:
            os.makedirs(os.path.dirname(object_file), exist_ok=True)
            subprocess.run([COMPILER, "-std=c++20", "-c", path, "-o", object_file], check=True)
        return path, object_file

    def test_the_tree_as_built_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("of them upward", result.stdout)

    def test_planted_calls(self):
        for what, source, text, compiled, fault in CASES:
            with self.subTest(what):
                path, object_file = self.plant(source, text, compiled)
                try:
                    result = self.check()
                finally:
                    os.remove(path)
                    if os.path.exists(object_file):
                        os.remove(object_file)
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(fault, result.stderr)


if __name__ == "__main__":
    REPOSITORY, OBJECTS, COMPILER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
