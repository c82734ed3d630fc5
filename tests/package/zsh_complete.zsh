#!/usr/bin/env zsh
# What zsh's completion offers for a command line, one match a line: an interactive zsh
# with no start-up files runs in a pseudo-terminal, loads _hfchain from DIR through
# compinit as an installed completion is, and has Tab pressed at the end of the line.
# Each match reaches compadd, which is wrapped to print it (with the prefixes compadd
# puts before it: -P, and -p, the folders of a path); a post-completion hook marks the
# end. Reads block on those marks (spelt in two pieces where they are typed, so that the
# terminal's echo of the typing is no mark); the caller bounds the run with a timeout.
#   zsh_complete.zsh DIR "COMMAND LINE"
zmodload zsh/zpty || exit 2
dir=$1 line=$2
zpty z zsh -f -i
zpty -w z "PROMPT='>' RPROMPT=''; fpath=($dir \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*' list-grouped false; zstyle ':completion:*' insert-tab false; zstyle ':completion:*' menu no"
zpty -w z 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return $?; fi
  typeset -a __hits; builtin compadd -A __hits "$@"; local r=$?
  local i pre="" k
  for ((k = 1; k < $#; k++)); do
    case ${@[k]} in (-P|-p) pre+=${@[k+1]} ;; (--) break ;; esac
  done
  for i in $__hits; do print -r -- "<""H>$IPREFIX$pre$i</""H>"; done
  return $r
}'
zpty -w z 'comppostfuncs=(__done); __done() { print -r -- "<""DONE>"; }'
zpty -w z 'bindkey "^I" complete-word; print -r -- "<""READY>"'
zpty -r z out '*<READY>*' || exit 3
zpty -w -n z "$line"$'\t'
zpty -r z out '*<DONE>*' || exit 4
zpty -d z
for h in ${(f)out}; do [[ $h == *"<H>"*"</H>"* ]] && print -r -- ${${h#*<H>}%%</H>*}; done
