/*
 * Appends static content and container nodes to an element list, writing their worker
 * configurations directly as protobuf bytes. Each public function adds a branch node through
 * append_branch, then fills in its config, output format, protocol and attestation specification.
 * The configurations are built in two passes, one that computes the exact size and one that writes
 * into a string of that size. The size functions and the writers must therefore agree on every
 * field, including which empty ones are left out.
 */
#include "validation/shared/nodes.h"

#include <utility>
#include <variant>

#include "error.h"
#include "proto/wire.h"

namespace tamric::validation::shared {

namespace {

// A branch node appended in place; the caller fills in the branch.
proto::ComputeNodeBranch& append_branch(std::vector<proto::ConfigurationElement>& elements, std::string name) {
  // The returned reference points into the vector, so it is valid until the next element is
  // appended; callers finish the branch before that.
  proto::ConfigurationElement& element = elements.emplace_back();
  auto& node = std::get<proto::ComputeNode>(element.element.emplace(std::in_place_type<proto::ComputeNode>));
  // The name is copied first and moved into the id afterwards, which keeps the two equal.
  node.node_name = name;
  element.id = std::move(name);
  return std::get<proto::ComputeNodeBranch>(node.node.emplace(std::in_place_type<proto::ComputeNodeBranch>));
}

// The worker configurations below are written straight from their texts, in
// the codec's own form: fields in ascending number, a text field left out
// when empty unless it is a list entry, a present message always written,
// false left out. Each is sized first, then written once, front to back.
constexpr char key(std::uint32_t number, proto::WireType type) {
  // The cast to one byte holds for field numbers up to 15, and the numbers used here end at 5.
  // Field 2, length-delimited, gives 2 * 8 + 2 = 18. The size functions count one byte per key for
  // this reason.
  return static_cast<char>(proto::field_key(number, type));
}

// For "/output" this is 1 + 1 + 7 = 9 bytes; from 128 bytes of text on, the length takes a second
// byte.
std::size_t text_field_size(std::string_view text) { return 1 + proto::varint_size(text.size()) + text.size(); }

char* write_text_field(char* out, char key_byte, std::string_view text) {
  *out++ = key_byte;
  out = proto::write_varint(out, text.size());
  // copy returns the number of bytes written, so the sum is the position right after the text.
  return text.copy(out, text.size()) + out;
}

// Writes just the key and the length; the caller must follow with exactly that many bytes.
char* write_length(char* out, char key_byte, std::size_t length) {
  *out++ = key_byte;
  return proto::write_varint(out, length);
}

// The sizes of a StaticContentConfiguration holding content of this size.
struct StaticContentSizes {
  std::size_t inner;  // StaticContent
  std::size_t body;   // case 2, "content"
};

// For 200 bytes of content, inner is 1 + 2 + 200 = 203 and body is 1 + 2 + 203 = 206. Empty
// content gives inner 0 and body 2, because the inner message is still written, with length zero.
StaticContentSizes static_content_sizes(std::size_t content) {
  const std::size_t inner = content == 0 ? 0 : 1 + proto::varint_size(content) + content;
  return {inner, 1 + proto::varint_size(inner) + inner};
}

// That configuration, length-delimited: the bytes before the content.
std::size_t static_content_head_size(std::size_t content) {
  const std::size_t body = static_content_sizes(content).body;
  // With 200 bytes of content this is 2 + 206 - 200 = 8 bytes, and with none it is 1 + 2 - 0 = 3.
  return proto::varint_size(body) + body - content;
}

// Writes exactly static_content_head_size(content) bytes and returns the place where the content
// belongs. append_static_content_framed relies on that count to make the head end right before the
// content.
char* write_static_content_head(char* at, std::size_t content) {
  const auto [inner, body] = static_content_sizes(content);
  at = proto::write_varint(at, body);
  at = write_length(at, key(2, proto::WireType::LengthDelimited), inner);
  if (content != 0) at = write_length(at, key(1, proto::WireType::LengthDelimited), content);
  return at;
}

std::string static_content_configuration(std::string_view content) {
  std::string out(static_content_head_size(content.size()) + content.size(), '\0');
  char* at = write_static_content_head(out.data(), content.size());
  content.copy(at, content.size());
  return out;
}

std::size_t mount_size(const Mount& mount) {
  // The same two emptiness tests are repeated where the mount is written; changing one side alone
  // would shift everything after it.
  return (mount.path.empty() ? 0 : text_field_size(mount.path)) +
         (mount.dependency.empty() ? 0 : text_field_size(mount.dependency));
}

constexpr std::string_view kOutputPath = "/output";

// A ContainerWorkerConfiguration whose task writes "/output", length-delimited.
std::string container_configuration(Command command, std::span<const Mount> mounts, bool include_logs_on_error,
                                    bool include_logs_on_success) {
  // Each log flag that is set costs two bytes, its key and the value 1.
  std::size_t task = text_field_size(kOutputPath) + (include_logs_on_error ? 2 : 0) + (include_logs_on_success ? 2 : 0) +
                     command.encoded.size();
  for (std::string_view word : command.words) task += text_field_size(word);
  for (const Mount& mount : mounts) {
    const std::size_t n = mount_size(mount);
    // A mount with both texts empty still counts, as two bytes: its key and a length of zero.
    task += 1 + proto::varint_size(n) + n;
  }
  const std::size_t body = 1 + proto::varint_size(task) + task;
  // The string has its final size from the start and the writers below do not check bounds, so a
  // field missing from the sums above would be written past its end.
  std::string out(proto::varint_size(body) + body, '\0');
  char* at = proto::write_varint(out.data(), body);
  at = write_length(at, key(1, proto::WireType::LengthDelimited), task);
  // Bytes that are already encoded go in unchanged, in the place of the command words. The callers
  // here fill either these or the words, and an empty part adds nothing.
  at += command.encoded.copy(at, command.encoded.size());
  for (std::string_view word : command.words) {
    at = write_text_field(at, key(1, proto::WireType::LengthDelimited), word);
  }
  for (const Mount& mount : mounts) {
    at = write_length(at, key(2, proto::WireType::LengthDelimited), mount_size(mount));
    if (!mount.path.empty()) at = write_text_field(at, key(1, proto::WireType::LengthDelimited), mount.path);
    if (!mount.dependency.empty()) {
      at = write_text_field(at, key(2, proto::WireType::LengthDelimited), mount.dependency);
    }
  }
  at = write_text_field(at, key(3, proto::WireType::LengthDelimited), kOutputPath);
  if (include_logs_on_error) {
    *at++ = key(4, proto::WireType::Varint);
    *at++ = 1;
  }
  if (include_logs_on_success) {
    *at++ = key(5, proto::WireType::Varint);
    *at++ = 1;
  }
  return out;
}

}  // namespace

void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string_view content, const Enclaves& enclaves) {
  proto::ComputeNodeBranch& branch = append_branch(elements, std::move(name));
  // The content is copied into the config, so the caller's text may end after the call. The
  // branch's dependencies are left untouched, since static content reads no other node.
  branch.config = static_content_configuration(content);
  branch.output_format = proto::ComputeNodeFormat::Raw;
  branch.protocol = proto::ComputeNodeProtocol{enclaves.static_content_worker_protocol};
  branch.attestation_specification_id = enclaves.static_content_specification_id;
}

void append_static_content_framed(std::vector<proto::ConfigurationElement>& elements, std::string name,
                                  std::string framed, const Enclaves& enclaves) {
  // Without this check the subtraction below would wrap around to a huge size.
  if (framed.size() < kStaticContentHeadroom) panic("append_static_content_framed: no room for the framing");
  const std::size_t content = framed.size() - kStaticContentHeadroom;
  const std::size_t head = static_content_head_size(content);
  proto::ComputeNodeBranch& branch = append_branch(elements, std::move(name));
  if (head <= kStaticContentHeadroom) {
    // The head is placed so that it ends where the content starts. A head of 8 bytes begins 8
    // bytes before the content, and the unused bytes in front of it are then erased, so that the
    // config starts with the length.
    write_static_content_head(framed.data() + kStaticContentHeadroom - head, content);
    framed.erase(0, kStaticContentHeadroom - head);
    branch.config = std::move(framed);
  } else {
    // A head longer than the reserved room cannot be put in front, so the configuration is built
    // anew from a view of the content.
    branch.config = static_content_configuration(std::string_view(framed).substr(kStaticContentHeadroom));
  }
  branch.output_format = proto::ComputeNodeFormat::Raw;
  branch.protocol = proto::ComputeNodeProtocol{enclaves.static_content_worker_protocol};
  branch.attestation_specification_id = enclaves.static_content_specification_id;
}

void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      Command command, std::span<const Mount> mounts,
                      std::vector<std::string> dependencies, bool include_logs_on_error,
                      bool include_logs_on_success, const Enclaves& enclaves) {
  proto::ComputeNodeBranch& branch = append_branch(elements, std::move(name));
  // The names and words behind command and mounts are copied here, so they need to live just until
  // this call returns. The mounts may view strings in dependencies, which is why the configuration
  // is built before that list is handed over.
  branch.config = container_configuration(command, mounts, include_logs_on_error, include_logs_on_success);
  branch.dependencies = std::move(dependencies);
  branch.output_format = proto::ComputeNodeFormat::Zip;
  branch.protocol = proto::ComputeNodeProtocol{enclaves.python_worker_protocol};
  branch.attestation_specification_id = enclaves.python_specification_id;
}

void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves) {
  // The words and mounts are views into task, which this function owns until it returns.
  const std::vector<std::string_view> command(task.command.begin(), task.command.end());
  std::vector<Mount> mounts;
  mounts.reserve(task.mount_points.size());
  for (const proto::ContainerMountPoint& point : task.mount_points) mounts.push_back({point.path, point.dependency});
  // Moving the dependencies out leaves the command and the mount points of task in place, so the
  // views made above still hold.
  append_container(elements, std::move(name), Command{command, {}}, mounts, std::move(task.dependencies),
                   task.include_logs_on_error, task.include_logs_on_success, enclaves);
}

}  // namespace tamric::validation::shared
