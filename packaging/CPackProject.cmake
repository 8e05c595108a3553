# Read by cpack before it makes the packages. Without a shared summary, each package's
# description keeps its own first line as its summary.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
