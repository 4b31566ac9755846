# The accessibility socket's decoders: what the client makes of the Dock's replies, and what the
# Dock makes of a client's requests. Seeds are in corpus/<target>/.
add_fuzz_target(ax_reply_fuzz ${CMAKE_CURRENT_LIST_DIR}/ax_reply_fuzz.cpp)
target_link_libraries(ax_reply_fuzz PRIVATE kestrelle_os)
add_fuzz_target(ax_request_fuzz ${CMAKE_CURRENT_LIST_DIR}/ax_request_fuzz.cpp)
target_link_libraries(ax_request_fuzz PRIVATE kestrelle_simdock)
