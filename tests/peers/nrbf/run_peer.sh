#!/bin/sh
# One direction of the peer check on one tree.
#   run_peer.sh ours-to-mono|mono-to-ours TREE NRBF_PEER PEER_EXE WORKDIR
set -eu
direction=$1 tree=$2 ours=$3 exe=$4 dir=$5
mkdir -p "$dir"
file="$dir/$direction-$tree.bin"
case "$direction" in
  ours-to-mono) "$ours" write "$tree" "$file" && mono "$exe" check "$tree" "$file" ;;
  mono-to-ours) mono "$exe" write "$tree" "$file" && "$ours" check "$tree" "$file" ;;
  *) echo "unknown direction $direction" >&2; exit 64 ;;
esac
