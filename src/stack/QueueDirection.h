#pragma once

// The axis along which a stack's layers pile up. The numbers are what designers enter.
enum class QueueDirection { Y = 0, X = 1, Z = 2 };
