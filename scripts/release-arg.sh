# Sourced by the scripts that try the songbook in a Debian root: takes a
# first argument naming the release (bookworm or 12, trixie or 13) off the
# arguments into `release`; without one, bookworm.
release=bookworm
case ${1:-} in
  bookworm|12) release=bookworm; shift ;;
  trixie|13) release=trixie; shift ;;
esac
