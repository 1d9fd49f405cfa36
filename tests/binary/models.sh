# The model names of the export table (library/models.inc), one per line.
models() {
  sed -n 's/^ZOV_MODEL(\([A-Z0-9_]*\)).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../library/models.inc"
}
# The second entry points of the export table (ZOV_ENTRY(NAME, MODEL)), one per line.
entries() {
  sed -n 's/^ZOV_ENTRY(\([A-Z0-9_]*\),.*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../library/models.inc"
}
