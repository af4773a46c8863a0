if __name__ == '__main__':
    with catch_safe_error():
        config = pv.load_config("/input/config.json")
        pv.overlap_statistics(
            output_dir="/output",
            overlap_dir="/input/compute_overlap",
            hide_absolute_values_from_insights=config.enable_hide_absolute_audience_sizes
        )
