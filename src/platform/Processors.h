#pragma once

namespace lightning {

// How many processors this process may run on: those of its affinity
// mask (taskset, a container's cpuset, a job object), not every one the
// machine has. At least 1, also when the system cannot say.
int UsableProcessors();

} // namespace lightning
