"""The benchmarks' --summary FILE option: the medians as JSON, for scripts/run-benchmarks."""

import json


def split_summary(argv):
    """(the other arguments, the summary file or None)."""
    args = list(argv)
    if "--summary" not in args:
        return args, None
    at = args.index("--summary")
    path = args[at + 1] if at + 1 < len(args) else None
    del args[at:at + 2]
    return args, path


def write_summary(path, figures):
    if path:
        with open(path, "w") as f:
            json.dump(figures, f)
