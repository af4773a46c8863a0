"""Message classes of the compute_sql schema (compute_sql.proto, package
compute_sql), for the Snowflake import script: TableSchema, NamedColumn,
ColumnType and PrimitiveType describe the table it imports.

The interpreter that imports this module may already hold a file named
compute_sql.proto in its default descriptor pool, and a second file of that
name would be refused there. So the file descriptor goes into a pool of its
own, and the classes are built from that pool.
"""
from google.protobuf import descriptor_pool as _descriptor_pool
from google.protobuf.internal import builder as _builder

_POOL = _descriptor_pool.DescriptorPool()

# The serialized FileDescriptorProto of compute_sql.proto (proto3).
DESCRIPTOR = _POOL.AddSerializedFile(
    b'\n\x11compute_sql.proto\x12\x0bcompute_sql'
    b'"\xa3\x01\n\x16SqlWorkerConfiguration\x12:\n\nvalidation\x18\x01 \x01(\x0b2$.compute_'
    b'sql.ValidationConfigurationH\x00\x12<\n\x0bcomputation\x18\x02 \x01(\x0b2%.compute_sq'
    b'l.ComputationConfigurationH\x00B\x0f\n\rconfiguration'
    b'"H\n\x17ValidationConfiguration\x12-\n\x0btableSchema\x18\x01 \x01(\x0b2\x18.compute_'
    b'sql.TableSchema'
    b'"=\n\x0bTableSchema\x12.\n\x0cnamedColumns\x18\x01 \x03(\x0b2\x18.compute_sql.NamedCo'
    b'lumn'
    b'"V\n\x0bNamedColumn\x12\x11\n\x04name\x18\x01 \x01(\tH\x00\x88\x01\x01\x12+\n\ncolumn'
    b'Type\x18\x02 \x01(\x0b2\x17.compute_sql.ColumnTypeB\x07\n\x05_name'
    b'"Q\n\nColumnType\x121\n\rprimitiveType\x18\x01 \x01(\x0e2\x1a.compute_sql.PrimitiveTy'
    b'pe\x12\x10\n\x08nullable\x18\x02 \x01(\x08'
    b'";\n\x16TableDependencyMapping\x12\r\n\x05table\x18\x01 \x01(\t\x12\x12\n\ndependency'
    b'\x18\x02 \x01(\t'
    b'"\xdb\x01\n\x18ComputationConfiguration\x12\x14\n\x0csqlStatement\x18\x01 \x01(\t\x12'
    b'5\n\x0fprivacySettings\x18\x02 \x01(\x0b2\x1c.compute_sql.PrivacySettings\x12,\n\x0bc'
    b'onstraints\x18\x03 \x03(\x0b2\x17.compute_sql.Constraint\x12D\n\x17tableDependencyMap'
    b'pings\x18\x04 \x03(\x0b2#.compute_sql.TableDependencyMapping'
    b'"2\n\x0fPrivacySettings\x12\x1f\n\x17minAggregationGroupSize\x18\x01 \x01(\x03'
    b'"!\n\nConstraint\x12\x13\n\x0bdescription\x18\x01 \x01(\t'
    b'*3\n\rPrimitiveType\x12\t\n\x05INT64\x10\x00\x12\n\n\x06STRING\x10\x01\x12\x0b\n\x07F'
    b'LOAT64\x10\x02'
    b'b\x06proto3'
)

_builder.BuildMessageAndEnumDescriptors(DESCRIPTOR, globals())
_builder.BuildTopDescriptorsAndMessages(DESCRIPTOR, "compute_sql_pb2", globals())
