#!/usr/bin/env python3
"""Writes the seed corpus of the key-path fuzz target: real key sequences in the byte
format keypath_fuzz.cpp reads. Run it from anywhere; it rewrites corpus/keypath/."""
import base64
import itertools
import pathlib

CZ, SK, US = 0, 1, 2
SOUNDS_OFF = 4
DETECTABLE_REPEAT = 8

# Key indexes, in the order of the target's layout tables.
COMMON = ["Escape", "BackSpace", "Tab", "Return", "space", "Shift_L", "Shift_R", "Control_L", "Alt_L",
          "AltGr", "Up", "Down", "Left", "Right", "F4", "F6", "F7", "F8", "Delete", "Mute", "Unknown"]
ROWS = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]


def keyindex(layout, name):
    if name in COMMON:
        return COMMON.index(name)
    letters = "".join(ROWS)
    if layout != US:
        letters = letters.translate(str.maketrans("yz", "zy"))
    if len(name) == 1 and name in letters:
        return len(COMMON) + letters.index(name)
    base = len(COMMON) + len(letters)
    if name.startswith("row"):  # the number row, row1 .. row0
        return base + "1234567890".index(name[3])
    extra = ["=", "dead", "u_acute", "u_ring", ",", ".", "-"] if layout != US else ["-", "=", ",", ".", "/"]
    return base + 10 + extra.index(name)


class Sequence:
    def __init__(self, layout, sounds=True, detectable=False):
        self.layout = layout
        self.bytes = bytearray([layout | (0 if sounds else SOUNDS_OFF) | (DETECTABLE_REPEAT if detectable else 0)])

    def op(self, code, arg=None, gap=2, same_pass=False):
        self.bytes.append(code | (min(gap, 15) << 3) | (0x80 if same_pass else 0))
        if arg is not None:
            self.bytes.append(arg)
        return self

    def down(self, name, **kw):
        return self.op(0, keyindex(self.layout, name), **kw)

    up = down  # the same step releases a key that is held

    def tap(self, name):
        return self.down(name).up(name, gap=8)

    def waitforquestion(self):
        return self.op(4, 0x80)

    def idle(self, passes):
        return self.op(4, passes - 1)

    def repeat(self, held_position, how):
        return self.op(3, (how << 6) | held_position)

    def focus(self, qt_tells=False):
        """The focus leaves (or comes back); Qt reports a loss with an odd gap, else only the server does."""
        return self.op(5, gap=3 if qt_tells else 2)

    def braille(self):
        return self.op(6)

    def releaseall(self, reverse=False):
        return self.op(7, 1 if reverse else 0)

    def type(self, text):
        """Types each character as its layout does, waiting for the question first."""
        for c in text:
            self.waitforquestion()
            if c.isdigit() and self.layout != US:
                self.down("Shift_L").down("row" + c).up("row" + c).up("Shift_L")
            elif c.isdigit():
                self.tap("row" + c)
            else:
                self.tap(c)
        return self

    def chord(self, dots, press_order=None, release_order=None, same_pass=False, together=False):
        """together: the keys come up back to back, before the game polls."""
        keys = {"1": "f", "2": "d", "3": "s", "4": "j", "5": "k", "6": "l", " ": "space"}
        names = [keys[d] for d in dots]
        for name in press_order or names:
            self.down(name, same_pass=same_pass)
        ups = release_order or names
        for i, name in enumerate(ups):
            self.up(name, gap=1, same_pass=together and i < len(ups) - 1)
        return self

    def answerchords(self, *chords):
        for dots in chords:
            self.waitforquestion()
            self.chord(dots)
        return self


def seeds():
    out = {}
    # Whole games: codes and no rules, a wrong and a right guess of 1 2 3, then the end.
    for layout, name in ((CZ, "cz"), (SK, "sk"), (US, "us")):
        out[f"game-{name}"] = Sequence(layout).type("an3132p123e")
        out[f"game-{name}-quiet"] = Sequence(layout, sounds=False).type("xn4x1237p1234ne")
    # The rules read out, then a new game dropped for the summary.
    out["rules-sk"] = Sequence(SK).type("xa5n3e")
    # Braille: the same game with chords; numbers under the number sign (3456).
    g = Sequence(CZ).braille().answerchords("1", "2", "3456", "14", "1", "14", "12", "1234")
    out["game-braille"] = g.answerchords("1", "12", "14", "15")
    # Chords of three dots rolled in every order, released in every order.
    for i, press in enumerate(itertools.permutations("124")):
        s = Sequence(US).braille()
        for release in itertools.permutations("124"):
            s.waitforquestion().chord("124", press_order=[{"1": "f", "2": "d", "4": "j"}[d] for d in press],
                                      release_order=[{"1": "f", "2": "d", "4": "j"}[d] for d in release])
        out[f"chord-roll-{i}"] = s
    # All six dots in one pass, the space bar under a chord, Shift in the middle of one.
    out["chord-full"] = Sequence(SK).braille().waitforquestion().chord("123456", same_pass=True)
    out["chord-space"] = Sequence(CZ).braille().waitforquestion().chord(" 1").chord("1 ")
    s = Sequence(CZ).braille().waitforquestion().down("f").down("d").down("Shift_L").up("f").up("d").up("Shift_L")
    out["chord-shift"] = s
    # Held keys: the server's repeats in each form, then a letter held over another.
    s = Sequence(US).waitforquestion().down("a")
    for how in (0, 1, 2, 3, 2, 3):
        s.repeat(0, how)
    out["held-letter"] = s.up("a").waitforquestion().down("b").down("n").repeat(1, 3).up("b").up("n")
    s = Sequence(CZ).braille().waitforquestion().down("f").down("d")
    for how in (1, 3, 3, 2):
        s.repeat(1, how)
    out["held-chord"] = s.releaseall(reverse=True)
    # Modifiers let go before the key they changed, dead keys, arrows, control keys.
    out["shift-first"] = Sequence(SK).waitforquestion().down("Shift_L").down("row3").up("Shift_L").up("row3")
    out["dead-keys"] = Sequence(CZ).waitforquestion().tap("dead").tap("e").down("Shift_L").tap("dead").up(
        "Shift_L").tap("d").tap("dead").tap("x")
    out["arrows"] = Sequence(US).waitforquestion().down("Left").down("Right").down("space").repeat(1, 0).down(
        "Shift_L").repeat(1, 1).releaseall()
    out["control-keys"] = Sequence(CZ).waitforquestion().tap("Return").tap("BackSpace").tap("Escape").tap(
        "F6").tap("F7").tap("F8").down("Shift_L").tap("BackSpace").up("Shift_L").tap("Delete").tap("Mute").tap(
        "Unknown").down("AltGr").tap("o").tap("q").up("AltGr").down("Control_L").tap("a").up("Control_L")
    # Focus lost with keys held, and back while they are still down.
    out["focus-chord"] = Sequence(CZ).braille().waitforquestion().down("f").down("j").focus().up("f").focus().up(
        "j").waitforquestion().chord("1")
    out["focus-alt-tab"] = Sequence(US).waitforquestion().focus().down("Alt_L").down("Tab").focus().up(
        "Tab").up("Alt_L").type("a")
    # Fingers lifted together: chords and two rolled letters come up back to back, with
    # the releases held back for a repeat's press or (detectable auto-repeat) not.
    for detectable, name in ((False, ""), (True, "-detectable")):
        s = Sequence(CZ, detectable=detectable).braille()
        for dots in ("12", "1356", "124", "1"):
            s.waitforquestion().chord(dots, together=True)
        out["chord-together" + name] = s
        s = Sequence(US, detectable=detectable)
        for order in (("a", "b"), ("b", "a")):
            s.waitforquestion().down("a").down("b").up(order[0], same_pass=True).up(order[1])
        out["letters-together" + name] = s.waitforquestion().down("Left").tap("c").up("Left")
    out["held-letter-detectable"] = Sequence(US, detectable=True).waitforquestion().down("a").repeat(0, 0).repeat(
        0, 1).up("a").type("n")
    out["focus-qt"] = Sequence(CZ).braille().waitforquestion().down("f").down("j").focus(qt_tells=True).up(
        "f").focus().up("j").waitforquestion().chord("1").waitforquestion().down("a").focus(qt_tells=True).focus().up(
        "a").type("x")
    # Found by the fuzzer: key-ups held back for a repeat's press while the game's blocking
    # pauses move the clock on without handling events.
    out["found-blocking-pause"] = base64.b64decode(
        "AhYUgBAlECEQIggiCGEIJhSAECUQIRArCCUIIiVpaWlpaWlpaWlpIWlpCGlpaWlpaWlpaWlpaSVpaWlpMzBpaWlpaWlpaWlpaWlpaWlpaWlpaWlp"
        "REZLppaXnpaKlpZpaWlpaWlpaWlpaRQiCCUIIIAYJRAhEGlpaSoIJQghCCI=")
    out["found-repeat-at-due"] = base64.b64decode("AN6WFIAQIhAhE0ETwRPBAQAAAAAAAAATgROBFwE=")
    # Alt+F4 in the middle of a game.
    out["alt-f4"] = Sequence(US).type("a").down("Alt_L").down("F4")
    return out


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "keypath"
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for name, sequence in seeds().items():
        (folder / name).write_bytes(sequence if isinstance(sequence, bytes) else bytes(sequence.bytes))


if __name__ == "__main__":
    main()
