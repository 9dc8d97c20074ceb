#!/usr/bin/env python3
# Plays every mode of `zolt --headless` with fixed seeds and scripted swipes, drags and taps, and
# keeps each run's saved game and game settings (times left out) in OUT/s<seed>-<button>/, so two
# builds can be compared with `diff -r`.
# Use: playthrough.py ZOLT_BINARY RES_DIR OUT_DIR
import os, random, shutil, subprocess, sys, json
zolt, res, out = sys.argv[1], sys.argv[2], sys.argv[3]
MODES = [("btn_m44", 4, True), ("btn_m44s", 4, True), ("btn_m55", 5, True), ("btn_mtetris", 6, False),
         ("btn_mmerge", 5, False), ("btn_mline", 5, False), ("btn_mlineup", 5, False), ("btn_mpop", 5, False)]
def cell(n, c, r):
    w = 660.0 / n
    return (30 + w / 2 + c * w, 120 + w / 2 + r * w)
for seed in (3, 17):
    for button, n, classic in MODES:
        rng = random.Random(seed * 100 + len(button))
        lines = []
        if classic: lines += ["tap-name btn_mclassic", "wait 0.5"]
        lines += ["tap-name " + button, "wait 1.5"] + (["key 6"] if button != "btn_mlineup" else []) + ["wait 1.2"]
        for i in range(60):
            k = rng.random()
            c, r = rng.randrange(n), rng.randrange(n if button != "btn_mtetris" else 8)
            x, y = cell(n, c, min(r, n - 1) if button != "btn_mtetris" else r)
            if classic or k < 0.3:
                d = rng.choice([(0, 1), (0, -1), (1, 0), (-1, 0)])
                lines.append("swipe %d %d %d %d" % (x, y, x + d[0] * 200, y + d[1] * 200))
            elif k < 0.6:
                d = rng.choice([(0, 1), (0, -1), (1, 0), (-1, 0)])
                x2, y2 = x + d[0] * 660 / n, y + d[1] * 660 / n
                lines += ["down %d %d" % (x, y), "move %d %d" % ((x + x2) / 2, (y + y2) / 2), "move %d %d" % (x2, y2), "up %d %d" % (x2, y2)]
            else:
                lines.append("tap %d %d" % (x, y))
            lines.append("wait 0.7")
        lines += ["settings", "quit"]
        d = os.path.join(out, "s%d-%s" % (seed, button))
        shutil.rmtree(d, ignore_errors=True); os.makedirs(d + "/data")
        if button == "btn_mlineup": open(d + "/data/settings.json", "w").write('{"bestscoreLU":4}')
        p = subprocess.run([zolt, "--headless", "--data-dir", d + "/data", "--res-dir", res, "--lang", "en", "--seed", str(seed)],
                           input="\n".join(lines) + "\n", capture_output=True, text=True, timeout=300)
        st = [l for l in p.stdout.splitlines() if l.startswith("{\"")]
        s = json.loads(st[-1]) if st else {}
        for k in list(s):
            if "Time" in k or "Date" in k or k.startswith("Stat_") or "Day" in k: s.pop(k)
        open(d + "/settings.json", "w").write(json.dumps(s, sort_keys=True, indent=0))
        for f in os.listdir(d + "/data"):
            if f.endswith(".data"): shutil.copy(d + "/data/" + f, d + "/" + f)
        shutil.rmtree(d + "/data")
        print(d, p.returncode, sorted(os.listdir(d)))
