# Executing this node computes the audience user list that it depends on.
# It outputs nothing: the list is handed out only by the download nodes,
# which check who asks and whether the audience is published.
