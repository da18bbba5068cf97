#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The network duel's sentences that the manual page lists under DIAGNOSTICS, against the
sources that say them: every one is there, said through the duel's link (which writes it on
standard error and to the notifications' descriptor alike), and the desktop's network duel
writes on standard error in no other way.

    test_sentences.py SOURCE_DIR
"""

import os
import re
import sys

FIRST = "Waiting for the other player on port"      # the manual lists the duel's sentences
LAST = "The two games differ; the network duel stops"  # from this one to this one
SOURCES = ("platform/desktop/hnetduel.cpp", "platform/desktop/hnetseal.cpp", "platform/lockstep/hlockstep.cpp")


def diagnostics(manual):
    """The sentences of DIAGNOSTICS, each as the words before its first variable part."""
    section = manual.split(".SH DIAGNOSTICS", 1)[1].split(".SH ", 1)[0]
    sentences = []
    for line in section.splitlines():
        found = re.match(r'^\.(B|BI) (.*)$', line)
        if not found:
            continue
        text = found.group(2).replace("\\-", "-")
        if found.group(1) == "BI":  # "fixed " variable "fixed": the first quoted part
            text = re.match(r'"([^"]*)"', text).group(1)
        sentences.append(text.strip().strip('"'))
    start, end = sentences.index(FIRST), sentences.index(LAST)
    return sentences[start:end + 1]


def main():
    source = sys.argv[1]
    with open(os.path.join(source, "packaging/man/valdrun.6.in")) as page:
        listed = diagnostics(page.read())
    code = {path: open(os.path.join(source, path)).read() for path in SOURCES}
    # The sources' texts, a printf form's variable parts taken for anything.
    literals = [literal for text in code.values() for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', text)]
    forms = [re.compile(".*".join(re.escape(part) for part in re.split(r"%l?[sd]", literal)))
             for literal in literals if len(re.sub(r"%l?[sd]", "", literal)) >= 12]
    failed = 0
    for sentence in listed:
        if not any(form.match(sentence) or sentence in form.pattern.replace("\\", "") for form in forms):
            print("FAIL: not said by the network duel's sources: %r" % sentence)
            failed += 1
    duel = code["platform/desktop/hnetduel.cpp"]
    writes = re.findall(r"\b(fprintf\s*\(\s*stderr|std::cerr|fputs|puts\s*\()", duel)
    if len(writes) != 1:
        print("FAIL: the desktop's network duel writes on standard error other than through tell(): %s" % writes)
        failed += 1
    for path in ("platform/desktop/hnetseal.cpp", "platform/lockstep/hlockstep.cpp"):
        if re.search(r"\b(fprintf|std::cerr|fputs|puts)\b", code[path]):
            print("FAIL: %s writes for itself rather than through its link" % path)
            failed += 1
    print("%d passed, %d failed" % (len(listed) + 3 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
