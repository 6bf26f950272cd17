/*
 * Provides shared test inputs: the key the client tests send as a Bearer token, a small JPEG
 * decoded from base64, a PNG made by the fake's encoder, and dataURI, which wraps bytes as the
 * data URIs placed in image_urls.
 */
#pragma once
// Small real photos and the data URIs the page would send of them.
#include <string>
#include <vector>

#include "app/base64.hpp"
#include "fake_meshy/png.hpp"

// The fake is expected to accept this key, and the client tests check it is sent as "Bearer
// msy_good".
inline const std::string goodKey = "msy_good";

// A 16 x 16 baseline JPEG.
inline const std::string sampleJPEG = *base64Decode(
    "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgUFBcUFxsbGxsbGyAeICEhISAgICAhISEkJCQqKiokJCQhISQkKCgq"
    "Ki4vLisrKisvLzIyMjw8OTlGRkhWVmf/xABxAAEBAAAAAAAAAAAAAAAAAAAFBgEBAAMBAAAAAAAAAAAAAAAABgIDAQQQAAICAQQDAAMBAAAAAAAA"
    "AAIBEQMEMQAhEhMFIlFBYTIRAAIBAgYCAgMBAQAAAAAAAAIBAwQRQQAxIRMSUSIFYSSSgbEU/8AAEQgAEAAQAwESAAISAAMSAP/aAAwDAQACEQMR"
    "AD8AmfGeFgVEJsTMVZ2AmuDghSfDXyXP9ndDYNOVhULz1j0rrrbkX/kRGX9KJ66bU0NHTzF2kjCRvA0iX6vbBb2vk5Q/JShNxDSGf2m9PNlG9t87"
    "HK5xqkaH8QYhhdtx5i7SO/krJXwSstXfnqRKg/6eguoVTxtMU0hULs2rd+yu0npZtZVy8peryAOsBGtEu4CI8i+qcJdeYJtcpTrsT2Vd2dadaqsG"
    "NGhIp0/UL8bGUNVUTK0kskl9e5M9L4ldr+ZSUvx0EMXIFXHNbURQ/fiQv8zfFEEp1hHcnTcPD7F1j5VY+o36+2O2Z/HSRyupGUxgOo4vQ2kQ8avo"
    "+rd1vhbP/9k=");
// A 4 x 4 PNG.
inline const std::string samplePNG = fake::encodePNG(4, 4, std::vector<uint8_t>(64, 0x60));

// Example: dataURI("image/png", bytes) gives "data:image/png;base64," followed by the base64 of
// bytes.
inline std::string dataURI(const std::string& type, const std::string& bytes) {
  return "data:" + type + ";base64," + base64Encode(bytes);
}
