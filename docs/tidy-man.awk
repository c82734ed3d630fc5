# scdoc opens a paragraph (.P) after every heading, block and blank line; one with no
# text before the next heading or paragraph is what mandoc's lint warns about. Those
# are dropped; a paragraph break just before the end of an indented block moves after
# it, where it still spaces the entries of a list. The page header turns hyphenation
# back on in groff, which would split option and result names; it is turned off again
# after it. Every other line passes unchanged.
function is_break(line) { return line ~ /^\.(P|PP|SH|SS|TH)( |$)/ }
{
    if ($0 == ".P") {
        if (!held && !is_break(prev)) held = 1
        next
    }
    if ($0 == ".RE") {
        print
        prev = $0
        next
    }
    if (held && !is_break($0)) print ".P"
    held = 0
    print
    if ($0 ~ /^\.TH /) print ".nh"
    prev = $0
}
