#!/usr/bin/env python3
"""Writes a layered random flowchart for whole-process measurements of the command line.

usage: make-layered-flowchart.py NODES EDGES TD|LR OUT.mmd [LAYER_WIDTH]

Layers hold 1 ... 2w-2 nodes (about w on average; w = LAYER_WIDTH, default 10); from w = 20 on
they hold w-4 ... w+4. Every node below the first layer is fed from the layer above, and more
edges join random nodes of neighbouring layers until there are EDGES. The same arguments always
give the same file.
"""
import random
import sys


def layered(nodes, edges, direction, width, seed=2):
    rnd = random.Random(seed)
    layers, i = [], 0
    while i < nodes:
        size = rnd.randint(1, 2 * width - 2) if width < 20 else rnd.randint(width - 4, width + 4)
        size = min(nodes - i, size)
        layers.append(list(range(i, i + size)))
        i += size
    links = set()
    for below in range(1, len(layers)):
        for v in layers[below]:
            links.add((rnd.choice(layers[below - 1]), v))
    while len(links) < edges:
        below = rnd.randrange(1, len(layers))
        links.add((rnd.choice(layers[below - 1]), rnd.choice(layers[below])))
    lines = [f"flowchart {direction}"]
    lines += [f"    n{v}[Node {v}]" for v in range(nodes)]
    lines += [f"    n{a} --> n{b}" for a, b in sorted(links)[:edges]]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    nodes, edges, direction, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    width = int(sys.argv[5]) if len(sys.argv) == 6 else 10
    with open(out, "w") as f:
        f.write(layered(nodes, edges, direction, width))
