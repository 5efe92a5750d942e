#!/usr/bin/env python3
"""Writes the benchmark's notes files, the same bytes on every run (fixed seed).

  big.xml      100,000 nodes up to 6 deep, notes of 20 to 120 words
  medium.xml   10,000 nodes, the same shape rules
  bignote.xml  a few nodes, one of them with a 5 MB note
  chain.xml    a chain of nodes 2,000 deep
  branch.xml   one top-level branch of 50,000 nodes up to 7 deep, notes as in
               big.xml, beside a few small branches
  huge.xml     1,000,000 nodes, the shape rules of big.xml (only with --huge)

Every document also holds a top-level node "n1000000000" whose note is 1 MB,
for measuring how the selection moves onto and away from a large note
(bignote.xml's 5 MB note is "note 1000000001", in the ARVn form).
"""
import argparse
import os
import random

SEED = 20261214
MAX_DEPTH = 6


def vocabulary(rng):
    letters = "abcdefghijklmnopqrstuvwxyz" * 3 + "éèàçüöñ"
    words = set()
    while len(words) < 2000:
        words.add("".join(rng.choice(letters) for _ in range(rng.randint(2, 9))))
    return sorted(words)


def text(rng, words, count):
    return " ".join(rng.choice(words) for _ in range(count))


def megabyte_note(rng, words, size):
    parts, length = [], 0
    while length < size:
        line = text(rng, words, 12)
        parts.append(line)
        length += len(line.encode("latin-1")) + 1
    return "\n".join(parts)[:size]


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def element_name(rng, i):
    # Most labels are plain names; some hold a blank and need the ARVn form.
    if i % 7 == 0:
        return None, "note %d" % i
    return "n%d" % i, None


class Writer:
    def __init__(self, path):
        self.out = open(path, "wb")
        self.out.write(b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<ARVr>')

    def open(self, index, rng, note):
        name, label = element_name(rng, index)
        tag = name if name else 'ARVn name="%s"' % escape(label)
        self.out.write(("<%s>%s" % (tag, escape(note))).encode("latin-1"))
        return name if name else "ARVn"

    def close(self, tag):
        self.out.write(("</%s>" % tag).encode("latin-1"))

    def finish(self):
        self.out.write(b"</ARVr>\n")
        self.out.close()


def random_tree(rng, count):
    """Parent index (-1 for top level) of each node, in document order."""
    children = {-1: []}
    depth = {-1: 0}
    eligible = [-1]
    for i in range(count):
        # A few top-level nodes; the rest hang below a random shallow-enough node.
        parent = -1 if i < 8 else rng.choice(eligible)
        children[parent].append(i)
        children[i] = []
        depth[i] = depth[parent] + 1
        if depth[i] < MAX_DEPTH:
            eligible.append(i)
    return children


def write_tree(path, rng, words, count, big_note_size=0):
    children = random_tree(rng, count)
    w = Writer(path)
    tag = w.open(10**9, rng, megabyte_note(rng, words, 1 << 20))
    w.close(tag)
    if big_note_size:
        tag = w.open(10**9 + 1, rng, megabyte_note(rng, words, big_note_size))
        w.close(tag)
    stack = [(c, False) for c in reversed(children[-1])]
    while stack:
        node, done = stack.pop()
        if done:
            w.close(node_tags.pop())
            continue
        node_tags.append(w.open(node, rng, text(rng, words, rng.randint(20, 120))))
        stack.append((node, True))
        stack.extend((c, False) for c in reversed(children[node]))
    w.finish()


def write_branch(path, rng, words, count, siblings, sibling_size):
    """One large top-level branch first, then the small ones after it."""
    w = Writer(path)
    tag = w.open(10**9, rng, megabyte_note(rng, words, 1 << 20))
    w.close(tag)
    first = 0
    for size in [count] + [sibling_size] * siblings:
        children = random_tree_below_one(rng, size)
        stack = [(0, False)]
        while stack:
            node, done = stack.pop()
            if done:
                w.close(node_tags.pop())
                continue
            note = text(rng, words, rng.randint(20, 120))
            node_tags.append(w.open(first + node, rng, note))
            stack.append((node, True))
            stack.extend((c, False) for c in reversed(children[node]))
        first += size
    w.finish()


def random_tree_below_one(rng, count):
    """Children of each node of a tree whose node 0 is the top, in document order."""
    children = {0: []}
    depth = {0: 1}
    eligible = [0]
    for i in range(1, count):
        parent = rng.choice(eligible)
        children[parent].append(i)
        children[i] = []
        depth[i] = depth[parent] + 1
        if depth[i] < MAX_DEPTH + 1:
            eligible.append(i)
    return children


def write_chain(path, rng, words, depth):
    w = Writer(path)
    tag = w.open(10**9, rng, megabyte_note(rng, words, 1 << 20))
    w.close(tag)
    tags = [w.open(i, rng, text(rng, words, 5)) for i in range(depth)]
    for tag in reversed(tags):
        w.close(tag)
    w.finish()


node_tags = []


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument(
        "folder",
        nargs="?",
        default="bench-data",
        help="where the documents are written (created if missing; default: %(default)s)",
    )
    parser.add_argument(
        "--small",
        action="store_true",
        help="the same documents a fiftieth of the size (big.xml 2,000 nodes, chain.xml "
        "200 deep), for a quick run that only shows the benchmark still works",
    )
    parser.add_argument(
        "--huge",
        action="store_true",
        help="write only huge.xml, the 1,000,000-node document",
    )
    args = parser.parse_args()
    folder = args.folder
    os.makedirs(folder, exist_ok=True)
    if args.huge:
        # A generator of its own, so that the other documents keep their bytes.
        rng = random.Random(SEED + 1)
        path = os.path.join(folder, "huge.xml")
        write_tree(path, rng, vocabulary(rng), 1_000_000)
        print("%-12s %10d bytes" % ("huge.xml", os.path.getsize(path)))
        return
    scale = 50 if args.small else 1
    rng = random.Random(SEED)
    words = vocabulary(rng)
    write_tree(os.path.join(folder, "big.xml"), rng, words, 100_000 // scale)
    write_tree(os.path.join(folder, "medium.xml"), rng, words, 10_000 // scale)
    write_tree(os.path.join(folder, "bignote.xml"), rng, words, 20, big_note_size=5 << 20)
    write_chain(os.path.join(folder, "chain.xml"), rng, words, 2_000 // (scale // 5 or 1))
    # A generator of its own, so that the documents above keep their bytes.
    branch_rng = random.Random(SEED + 2)
    write_branch(
        os.path.join(folder, "branch.xml"),
        branch_rng,
        vocabulary(branch_rng),
        50_000 // scale,
        4,
        500 // scale,
    )
    for name in ("big.xml", "medium.xml", "bignote.xml", "chain.xml", "branch.xml"):
        path = os.path.join(folder, name)
        print("%-12s %10d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
