#!/usr/bin/env python3
"""Every command and option the parser knows is in the manual, so the page cannot fall
behind the program: each command has its own subsection under COMMANDS, and each of its
options is described there (its synopsis line does not count) or under OPTIONS (the
program's own options under OPTIONS).

    manual_options_test.py HFCHAIN PAGE
"""
import re
import subprocess
import sys


def sections(page_text):
    """{section: text} and {command: text} of the roff page, by its .SH and .SS lines;
    a command's text leaves out its synopsis, the first line after its heading."""
    top, sub = {}, {}
    section = subsection = None
    synopsis_next = False
    for line in page_text.splitlines():
        heading = re.match(r'^\.(SH|SS) "?([^"]*)"?$', line)
        if heading and heading.group(1) == "SH":
            section, subsection = heading.group(2), None
            top[section] = ""
        elif heading:
            subsection = heading.group(2)
            if section == "COMMANDS":
                sub[subsection] = ""
                synopsis_next = True
        elif section:
            top[section] += line + "\n"
            if section == "COMMANDS" and subsection:
                if synopsis_next and line.startswith("hfchain"):
                    synopsis_next = False
                    continue
                sub[subsection] += line + "\n"
    return top, sub


def plain(roff):
    """The text of roff lines without font changes and zero-width escapes."""
    return re.sub(r"\\f[BIRP]|\\&", "", roff).replace("\\-", "-")


def names(text, option):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def main():
    binary, page_path = sys.argv[1], sys.argv[2]
    listing = subprocess.run([binary, "--list-options"], capture_output=True, text=True)
    if listing.returncode != 0 or not listing.stdout:
        sys.exit(f"{binary} --list-options failed ({listing.returncode}): {listing.stderr}")
    with open(page_path, encoding="utf-8") as f:
        top, commands = sections(plain(f.read()))

    missing, counted = [], 0
    for line in listing.stdout.splitlines():
        kind, command, *rest = line.split()
        counted += 1
        if kind == "command":
            if command not in commands:
                missing.append(f"command {command}: no subsection under COMMANDS")
            continue
        option = rest[0]
        where = [top.get("OPTIONS", "")] + ([commands.get(command, "")] if command != "-" else [])
        if not any(names(text, option) for text in where):
            missing.append(f"option {option} of {'the program' if command == '-' else command}")
    if missing:
        sys.exit("not in the manual:\n  " + "\n  ".join(missing))
    print(f"manual_options_test: all {counted} commands and options are in the manual")


if __name__ == "__main__":
    main()
