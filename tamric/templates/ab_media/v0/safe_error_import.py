from parvel_util.error import catch_safe_error
